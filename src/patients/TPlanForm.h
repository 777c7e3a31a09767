#pragma once

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvex {

class Context;
class DateField;
class RowSet;

// "План лікування": the current patient's dated, typed treatment plans. Stays on top of the other
// windows and follows the card file's current patient while open.
class TPlanForm : public QWidget {
    Q_OBJECT
public:
    explicit TPlanForm(Context& ctx, QWidget* parent = nullptr);

    void Refresh();  // the list of the current patient, a pending edit saved first
    void AddPlan();  // "Додати план"
    void DeletePlan();
    bool SavePlan();  // "Зберегти"; false when the row could not be written (it stays in edit)
    void CancelPlan();
    void FilterChosen(int index);
    // Puts the row in edit and inserts text (chosen teeth) at the caret of the plan text.
    void InsertAtCaret(const QString& text);

    RowSet& plans() { return *m_plans; }

    struct Ui {
        QComboBox* filter = nullptr;  // "Показати:"
        QTableView* list = nullptr;
        QWidget* panel = nullptr;  // the editing panel
        DateField* date = nullptr;
        QComboBox* type = nullptr;
        QPlainTextEdit* text = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* closeButton = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadTypes();
    void UpdateEnabled();
    void UpdateEditButtons();
    void ShowTextMenu(const QPoint& at);

    Context& m_ctx;
    RowSet* m_plans = nullptr;
};

}  // namespace orvex
