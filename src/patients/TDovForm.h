#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvex {

class Context;
class RowSet;
class RowSetModel;

// "Довідник": firms (suppliers, laboratories) or colleagues, with their telephones and addresses.
class TDovForm : public QDialog {
    Q_OBJECT
public:
    explicit TDovForm(Context& ctx, QWidget* parent = nullptr);

    void Open(bool firms);  // shows the book of firms or of colleagues modally
    void AddEntry();        // "Додати запис"
    void DeleteEntry();     // "Видалити запис"
    bool SaveEntry();       // "Зберегти"; false when the row could not be written
    void CancelEntry();     // "Відмінити"

    RowSet& entries() { return *m_rows; }

    struct Ui {
        QTableView* list = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* teldom = nullptr;
        QLineEdit* telmob = nullptr;
        QLineEdit* fax = nullptr;
        QLineEdit* adress = nullptr;
        QLineEdit* email = nullptr;
        QLineEdit* web = nullptr;
        QPlainTextEdit* info = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* exitButton = nullptr;
    } ui;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void MarkName(bool marked);

    Context& m_ctx;
    RowSet* m_rows = nullptr;
    RowSetModel* m_model = nullptr;
    bool m_firms = true;
};

}  // namespace orvex
