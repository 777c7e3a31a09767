/*
 * A modal dialog that takes one payment for the current patient. TakePayment fills it for a
 * balance and runs it. Editing the discount proposes a new paid amount through ProposedPayment.
 * Accept checks the discount and the amount, then writes the payment, closing with Accepted only
 * when the write went through.
 */
#include "finance/TPayForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "widgets/DateField.h"
#include "core/Fmt.h"
#include "core/Prompt.h"
#include "finance/Account.h"
#include "finance/MoneyEdit.h"
#include "widgets/DialogButtons.h"
#include "widgets/WindowKeys.h"

namespace orvex {

TPayForm::TPayForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Внесення оплати"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ui.cost = new QLabel(this);
    ui.cost->setStyleSheet(QStringLiteral("font-weight: bold;"));
    ui.paid = new MoneyEdit(this);
    ui.discount = new MoneyEdit(this);
    ui.day = new DateField(this, false);
    grid->addWidget(new QLabel(QStringLiteral("Вартість послуг:"), this), 0, 0);
    grid->addWidget(ui.cost, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сплачено"), this), 1, 0);
    grid->addWidget(ui.paid, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("грн."), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Знижка"), this), 2, 0);
    grid->addWidget(ui.discount, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("грн."), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Дата"), this), 3, 0);
    grid->addWidget(ui.day, 3, 1);
    grid->setColumnMinimumWidth(1, 160);
    v->addLayout(grid);
    const DialogButtons buttons = AddDialogButtons(this, v, QStringLiteral("Прийняти"));
    ui.acceptButton = buttons.accept;
    ui.cancelButton = buttons.cancel;

    connect(ui.acceptButton, &QPushButton::clicked, this, &TPayForm::Accept);
    connect(ui.discount, &MoneyEdit::amountEdited, this, &TPayForm::DiscountEdited);
    AddEndProgramKey(this, ctx);
}

bool TPayForm::TakePayment(Money balance) {
    m_balance = balance;
    ui.discount->SetAmount({});
    // With a zero discount, ProposedPayment always yields a value, so value_or is never used:
    // balance 120 proposes 120, and balance −40 proposes 40. SetAmount emits no amountEdited, so
    // DiscountEdited does not run here.
    ui.paid->SetAmount(ProposedPayment(balance, {}).value_or(Money{}));
    ui.cost->setText(MoneyTextUah(balance));
    ui.day->setDate(QDate::currentDate());
    ui.paid->setFocus();
    ui.paid->selectAll();  // typing replaces the proposal
    return exec() == QDialog::Accepted;
}

void TPayForm::DiscountEdited() {
    // An emptied discount field proposes nothing; the amount it kept is shown again when focus
    // leaves.
    if (ui.discount->text().isEmpty()) return;
    // A discount above the balance leaves the paid field as it was; "Прийняти" refuses it.
    if (const auto proposed = ProposedPayment(m_balance, ui.discount->Amount())) ui.paid->SetAmount(*proposed);
}

void TPayForm::Accept() {
    // The discount is checked first: balance 100 with discount 150 is refused, and focus goes back
    // to the discount field.
    if (const QString refusal = DiscountRefusal(m_balance, ui.discount->Amount()); !refusal.isEmpty()) {
        ShowInfo(refusal);
        ui.discount->setFocus();
        return;
    }
    // A zero paid amount is refused whatever the discount.
    if (ui.paid->Amount() == Money{}) {
        ShowInfo(QStringLiteral("Необхідно ввести суму платежа більшу за нуль !"));
        return;
    }
    if (!m_ctx.patient.IsPresent()) return;
    // A payment that cannot be written keeps the dialog open with what was typed.
    if (Guarded([this] {
            AddPayment(m_ctx.db, m_ctx.patient.pid(), ui.paid->Amount(), ui.discount->Amount(), ui.day->date());
        }))
        accept();
}

}  // namespace orvex
