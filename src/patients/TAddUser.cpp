/*
 * Dialog that asks for a new patient's name. Ask clears the field and shows the dialog modally;
 * each user edit goes through CapitaliseTypedName, whose text and caret replace the field's only
 * when something changed.
 */
#include "patients/TAddUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "patients/PatientList.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TAddUser::TAddUser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Реєстрація нового пацієнта"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Введіть ім`я нового пацієнта:"), this));
    ui.nameField = new QLineEdit(this);
    ui.nameField->setMinimumWidth(360);
    // textEdited fires only for user edits, not for setText in Typed, so the replacement does not
    // re-enter Typed.
    connect(ui.nameField, &QLineEdit::textEdited, this, &TAddUser::Typed);
    v->addWidget(ui.nameField);
    const DialogButtons buttons = AddDialogButtons(this, v, QStringLiteral("Додати"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<QString> TAddUser::Ask() {
    // Cleared on every call, since one dialog may be asked again.
    ui.nameField->clear();
    ui.nameField->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return ui.nameField->text();
}

void TAddUser::Typed(const QString& text) {
    const TypedName typed = CapitaliseTypedName(text, ui.nameField->cursorPosition());
    if (!typed.changed) return;
    ui.nameField->setText(typed.text);
    ui.nameField->setCursorPosition(typed.caret);
}

}  // namespace orvex
