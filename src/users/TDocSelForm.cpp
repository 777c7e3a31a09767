/*
 * A modal dialog that picks a doctor. Choose resets the state through Prepare, runs exec and
 * returns m_choice, which Select fills when "Вибрати" is pressed. The combo lists the login names
 * without position 0, so combo index i stands for login list position i + 1.
 */
#include "users/TDocSelForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "users/TLoginForm.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TDocSelForm::TDocSelForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Виберіть лікаря"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Лікар (виберіть лікаря)"), this));
    ui.doctors = new QComboBox(this);
    ui.doctors->setMinimumWidth(260);
    v->addWidget(ui.doctors);
    ui.selectButton = AddDialogButtons(this, v, QStringLiteral("Вибрати")).accept;
    connect(ui.selectButton, &QPushButton::clicked, this, &TDocSelForm::Select);
}

void TDocSelForm::Prepare() {
    m_choice = {};
    ui.doctors->clear();
    // mid(1) drops position 0, the administrator, from the choices.
    ui.doctors->addItems(m_ctx.logins.Names().mid(1));
    // An administrator or an empty user number preselects the first doctor. A doctor preselects
    // himself, or no entry if his name is missing.
    if (m_ctx.user.number <= 0)
        ui.doctors->setCurrentIndex(ui.doctors->count() > 0 ? 0 : -1);
    else
        ui.doctors->setCurrentIndex(ui.doctors->findText(m_ctx.user.name));
    // With no doctors in the list, the select button is disabled, so the dialog can only be
    // cancelled.
    ui.selectButton->setEnabled(ui.doctors->count() > 0);
    // The dialog is kept between showings: the focus must not stay on "Відмінити" from the last
    // time, where Enter would press it instead of "Вибрати".
    ui.selectButton->setDefault(true);
    ui.doctors->setFocus();
}

TDocSelForm::Choice TDocSelForm::Choose() {
    Prepare();
    exec();
    return m_choice;
}

void TDocSelForm::Select() {
    m_choice.chosen = true;
    // Adding 1 undoes the shift made by mid(1) in Prepare.
    m_choice.number = m_ctx.logins.UserNumberAt(ui.doctors->currentIndex() + 1);
    if (m_choice.number == LoginList::kNotInList) {
        ShowWarning("На можу знайти користувача \"" + ui.doctors->currentText() +
                    "\". Сробуйте вибрати іншого користувача.");
        return;
    }
    accept();
}

}  // namespace orvex
