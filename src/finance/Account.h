#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "core/Money.h"
#include "core/db/Rows.h"

namespace orvex {

class Database;

// The patient account: what the treatment cost, what was paid and given as discount, what is owed;
// the payment statements. Sums are added in Money, never in floating point.

QString AccountCostSql(int pid);  // the sum of the patient's visit prices
QString PaymentListSql(int pid);  // the patient's payments, newest first
Rows PaymentList(Database& db, int pid);
QString AddPaymentSql(int pid, Money paid, Money discount, const QDate& day);
QString DeletePaymentSql(qint64 payid);

enum class BalanceColour { Black, Red, Green };

struct AccountTotals {
    Money cost;
    Money paid;
    Money discount;

    Money Balance() const { return cost - paid - discount; }
    // Red while the patient owes, green when he has paid more, black when square.
    BalanceColour Colour() const;
};

// Adds up the payments of a list read with PaymentListSql.
AccountTotals SumPayments(const Rows& payments, Money cost);
Money AccountCost(Database& db, int pid);  // 0 without visits

// What the payment dialog proposes in its paid field: the balance less the discount, as the money
// field shows it (a minus sign is dropped there: an overpayment is proposed as its size). Nothing is
// proposed for a discount above the balance: its negative rest is no payment.
std::optional<Money> ProposedPayment(Money balance, Money discount);

// The refusal of a discount larger than the balance (it would turn into a payment); empty when
// the discount may be given.
QString DiscountRefusal(Money balance, Money discount);

// "Видалити платіж у розмірі 600,00 грн. за 02.04.2007"
QString DeletePaymentQuestion(Money amount, const QDate& day);

void AddPayment(Database& db, int pid, Money paid, Money discount, const QDate& day);  // throws DbError
void DeletePayment(Database& db, qint64 payid);

}  // namespace orvex
