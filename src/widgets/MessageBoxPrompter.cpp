/*
 * Shows the program's messages and questions as modal Qt dialogs over the active window. Every
 * message box comes from Ask, which titles it with the application's display name, passes the text
 * through Shown, relabels the standard buttons in Ukrainian and returns the button pressed. The
 * public methods only choose the icon, the buttons and the default. Text input and file choosers
 * use QInputDialog and QFileDialog directly.
 */
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace orvex {
namespace {

// This is null when no window of the program is active, and the dialog then has no parent.
QWidget* Parent() {
    return QApplication::activeWindow();
}

QString Title() {
    const QString name = QApplication::applicationDisplayName();
    // Falls back to a fixed title when no display name is set.
    return name.isEmpty() ? QStringLiteral("Orvex") : name;
}

// Several messages break their lines with LF CR; a box shows them as plain line breaks. The
// messages put a blank before their closing "?" or "!", which must not leave the mark alone on
// the last line when the box wraps the text.
QString Shown(const QString& text) {
    QString shown = text;
    // The pairs are replaced first, so each makes one break; any lone CR left over is then
    // dropped, so "a\n\rb\r" becomes "a\nb".
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.remove(u'\r');
    static const QRegularExpression blankBeforeMark(QStringLiteral(" +([?!]+)(?=\\s|$)"));
    // Example: "Go on ?" ends as "Go on", a no-break space and "?". A mark followed by a letter,
    // as in "a ?b", is left alone.
    shown.replace(blankBeforeMark, QStringLiteral("\u00A0\\1"));
    return shown;
}

QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, const QString& details = {}) {
    QMessageBox box(icon, Title(), Shown(text), buttons, Parent());
    // The details pane is added only when details are non-empty.
    if (!details.isEmpty()) box.setDetailedText(details);
    box.setDefaultButton(defaultButton);
    // button returns null for a button not in the box, so only the buttons shown are relabelled.
    if (QAbstractButton* b = box.button(QMessageBox::Ok)) b->setText(QStringLiteral("OK"));
    if (QAbstractButton* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("Так"));
    if (QAbstractButton* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("Ні"));
    if (QAbstractButton* b = box.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Скасувати"));
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace

void MessageBoxPrompter::ShowWarning(const QString& text) {
    Ask(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::ShowInfo(const QString& text) {
    Ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::ShowError(const QString& text) {
    Ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::ShowErrorWithDetails(const QString& text, const QString& details) {
    Ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

bool MessageBoxPrompter::AskYesNo(const QString& text) {
    // Yes is the default button, and only Yes gives true.
    return Ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool MessageBoxPrompter::AskYesNoWarning(const QString& text) {
    return Ask(QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

Answer MessageBoxPrompter::AskYesNoCancel(const QString& text) {
    switch (Ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        // Cancel, and any other result, counts as Cancel.
        default:
            return Answer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompter::InputText(const QString& caption, const QString& prompt,
                                                     const QString& value) {
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Скасувати"));
    // At least 360 pixels wide, so a short prompt still leaves room for the typed text.
    dialog.resize(qMax(dialog.sizeHint().width(), 360), dialog.sizeHint().height());
    // A rejected dialog gives nullopt, which callers can tell apart from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QString MessageBoxPrompter::ChooseOpenFile(const QString& title, const QString& folder,
                                           const QString& filter) {
    // QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(Parent(), title, folder, filter);
}

QString MessageBoxPrompter::ChooseSaveFile(const QString& title, const QString& folder,
                                           const QString& filter) {
    return QFileDialog::getSaveFileName(Parent(), title, folder, filter);
}

QString MessageBoxPrompter::ChooseFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(Parent(), title, folder);
}

}  // namespace orvex
