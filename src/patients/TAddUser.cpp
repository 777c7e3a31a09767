#include "patients/TAddUser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "patients/PatientList.h"

namespace orvex {

TAddUser::TAddUser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Реєстрація нового пацієнта"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Введіть ім`я нового пацієнта:"), this));
    ui.nameField = new QLineEdit(this);
    ui.nameField->setMinimumWidth(360);
    connect(ui.nameField, &QLineEdit::textEdited, this, &TAddUser::Typed);
    v->addWidget(ui.nameField);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Додати"), this);
    auto* cancel = new QPushButton(QStringLiteral("Відмінити"), this);
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
}

std::optional<QString> TAddUser::Ask() {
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
