/*
 * Builds and runs the modal password dialog. Ask resets the fields through Prepare, runs exec, and
 * then returns the confirmed flag with the old and new password texts, whichever way the dialog
 * closed. Confirm is wired to the accepting button. The flag is reset on each Ask, so an earlier
 * confirmation never carries into a later call.
 */
#include "users/TPassForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Prompt.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TPassForm::TPassForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Встановлення/зміна паролю"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ui.oldPassword = new QLineEdit(this);
    ui.newPassword = new QLineEdit(this);
    ui.confirmPassword = new QLineEdit(this);
    for (QLineEdit* field : {ui.oldPassword, ui.newPassword, ui.confirmPassword}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumWidth(180);
    }
    ui.notNeeded = new QLabel(QStringLiteral("Вводити не потрібно"), this);
    ui.notNeeded->setStyleSheet(QStringLiteral("color: #555;"));
    grid->addWidget(new QLabel(QStringLiteral("Введіть старий пароль:"), this), 0, 0);
    grid->addWidget(ui.oldPassword, 0, 1);
    grid->addWidget(ui.notNeeded, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Введіть новий пароль:"), this), 1, 0);
    grid->addWidget(ui.newPassword, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Підтвердіть новий пароль:"), this), 2, 0);
    grid->addWidget(ui.confirmPassword, 2, 1);
    v->addLayout(grid);

    connect(AddDialogButtons(this, v, QStringLiteral("Підтвердити")).accept, &QPushButton::clicked, this,
            &TPassForm::Confirm);
}

void TPassForm::Prepare(bool askOld) {
    m_confirmed = false;
    ui.oldPassword->clear();
    ui.newPassword->clear();
    ui.confirmPassword->clear();
    // When askOld is false, the old field stays empty and disabled, so Ask returns an empty
    // oldPassword, and the caller checks that against the stored password.
    ui.oldPassword->setEnabled(askOld);
    ui.notNeeded->setVisible(!askOld);
    (askOld ? ui.oldPassword : ui.newPassword)->setFocus();
}

PasswordEntry TPassForm::Ask(bool askOld) {
    Prepare(askOld);
    exec();
    return {m_confirmed, ui.oldPassword->text(), ui.newPassword->text()};
}

void TPassForm::Confirm() {
    // A mismatch gives no second try: the dialog closes by reject with the new fields cleared, so
    // Ask returns confirmed false and an empty new password.
    if (ui.newPassword->text() == ui.confirmPassword->text()) {
        m_confirmed = true;
        accept();
        return;
    }
    ShowWarning(QStringLiteral("Ви неправельно ввели підтвердження нового паролю !"));
    ui.newPassword->clear();
    ui.confirmPassword->clear();
    m_confirmed = false;
    reject();
}

}  // namespace orvex
