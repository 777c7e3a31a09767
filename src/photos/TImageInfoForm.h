#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace orvex {

class Context;
class DateField;

// "Інформація про фото": a photo's description and date.
class TImageInfoForm : public QDialog {
    Q_OBJECT
public:
    struct Info {
        QString descript;
        QDate date;
    };

    explicit TImageInfoForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally with the given values; the values when confirmed with OK.
    std::optional<Info> Ask(const QString& descript, const QDate& date);
    void Prepare(const QString& descript, const QDate& date);
    void Confirm();  // OK
    // Inserts text (chosen teeth) at the caret of the description.
    void InsertAtCaret(const QString& text);

    struct Ui {
        QPlainTextEdit* descript = nullptr;
        DateField* date = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Context& m_ctx;
    std::optional<Info> m_result;
};

}  // namespace orvex
