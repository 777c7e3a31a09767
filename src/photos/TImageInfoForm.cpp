/*
 * Asks for a photo's description and date in a modal dialog and returns them as an optional Info.
 * Ask runs Prepare, which clears the last result and loads the given text and date, and then runs
 * exec. Only Confirm fills m_result, so closing by Cancel or by the window frame makes Ask return
 * nothing. Confirm is reached from the OK button and from Enter in the description, which the
 * event filter catches. The description's own menu can insert a tooth formula through
 * InsertToothFormula using the shared Context.
 */
#include "photos/TImageInfoForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/DateField.h"
#include "patients/TFormulaDForm.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TImageInfoForm::TImageInfoForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Інформація про фото"));
    setModal(true);
    resize(420, 240);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Опис фотографії:"), this));
    ui.descript = new QPlainTextEdit(this);
    // The dialog watches the editor's key presses so that eventFilter can turn Enter into Confirm.
    ui.descript->installEventFilter(this);
    ui.descript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.descript->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom menu replaces the editor's standard one; it is built anew on each request and
    // runs modally at the clicked point.
    connect(ui.descript, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Зубна формула"), this, [this] {
            // Focus goes back to the description only when InsertToothFormula reports that it
            // inserted something.
            if (InsertToothFormula(m_ctx, ui.descript)) ui.descript->setFocus();
        });
        menu.addSeparator();
        QAction* copy = menu.addAction(QStringLiteral("Копіювати"), ui.descript, &QPlainTextEdit::copy);
        // Copy is enabled only when the editor has a selection, checked when the menu is built.
        copy->setEnabled(ui.descript->textCursor().hasSelection());
        menu.addAction(QStringLiteral("Вставити"), ui.descript, &QPlainTextEdit::paste);
        menu.exec(ui.descript->mapToGlobal(at));
    });
    v->addWidget(ui.descript, 1);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Дата:"), this));
    ui.date = new DateField(this);
    dateRow->addWidget(ui.date);
    dateRow->addStretch(1);
    v->addLayout(dateRow);
    const DialogButtons buttons = AddDialogButtons(this, v, QStringLiteral("OK"));
    ui.okButton = buttons.accept;
    ui.cancelButton = buttons.cancel;
    connect(ui.okButton, &QPushButton::clicked, this, &TImageInfoForm::Confirm);
}

void TImageInfoForm::Prepare(const QString& descript, const QDate& date) {
    // The same dialog can be asked again, so the previous answer is cleared and a later cancel
    // returns nothing.
    m_result.reset();
    ui.descript->setPlainText(descript);
    // The caret is placed after the existing text so that typing continues it.
    ui.descript->moveCursor(QTextCursor::End);
    ui.date->SetValue(date);
    ui.descript->setFocus();
}

std::optional<TImageInfoForm::Info> TImageInfoForm::Ask(const QString& descript, const QDate& date) {
    Prepare(descript, date);
    exec();
    return m_result;
}

void TImageInfoForm::Confirm() {
    // One paragraph: a pasted line break becomes a blank.
    m_result = Info{ui.descript->toPlainText().replace(u'\n', u' '), ui.date->Value()};
    accept();
}

void TImageInfoForm::InsertAtCaret(const QString& text) {
    // The text goes in at the editor's cursor and replaces any selected text.
    ui.descript->textCursor().insertText(text);
    ui.descript->setFocus();
}

bool TImageInfoForm::eventFilter(QObject* watched, QEvent* event) {
    // The description is a single paragraph: Enter confirms instead of breaking the line.
    if (watched == ui.descript && event->type() == QEvent::KeyPress) {
        // A KeyPress event is a QKeyEvent, so the cast gives its key.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirm();
            // Returning true consumes the key, so no line break reaches the text.
            return true;
        }
    }
    // Every other event takes the dialog's normal handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace orvex
