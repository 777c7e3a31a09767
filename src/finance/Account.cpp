/*
 * Builds the SQL text for the patient account and works out its figures: the sum of visit prices,
 * the payment list newest first, payment inserts and deletes, and totals added in Money from the
 * rows PaymentListSql returns. The patient id and values are written into each text as literals.
 * ProposedPayment and DiscountRefusal together decide what the payment dialog offers and what it
 * refuses.
 */
#include "finance/Account.h"

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

QString AccountCostSql(int pid) {
    return "SELECT sum([vidv].[sum]) FROM vidv WHERE vidv.pid=" + QString::number(pid);
}

QString PaymentListSql(int pid) {
    return "SELECT payments.payid, payments.pid, payments.pcnt, payments.znyzhka, payments.pdat  "
           "FROM payments WHERE payments.pid=" +
           QString::number(pid) + " ORDER BY pdat DESC";
}

// .arg(pid) fills %1 first; the three-text .arg then fills the lowest placeholders left, %2, %3
// and %4, in that order.
QString AddPaymentSql(int pid, Money paid, Money discount, const QDate& day) {
    return QStringLiteral("INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(%1,%2,%3,%4)")
        .arg(pid)
        .arg(SqlMoney(paid), SqlMoney(discount), SqlDate(day));
}

QString DeletePaymentSql(qint64 payid) {
    return "DELETE FROM payments WHERE payments.payid=" + QString::number(payid);
}

BalanceColour AccountTotals::Colour() const {
    const Money balance = Balance();
    if (balance > Money{}) return BalanceColour::Red;
    if (balance < Money{}) return BalanceColour::Green;
    return BalanceColour::Black;
}

namespace {

Money MoneyAt(const Rows& rows, int row, const QString& column) {
    const QVariant value = rows.Value(row, column);
    return value.isNull() ? Money{} : Money::fromDouble(value.toDouble());
}

}  // namespace

AccountTotals SumPayments(const Rows& payments, Money cost) {
    AccountTotals totals;
    totals.cost = cost;
    for (int row = 0; row < payments.Count(); ++row) {
        totals.paid += MoneyAt(payments, row, QStringLiteral("pcnt"));
        totals.discount += MoneyAt(payments, row, QStringLiteral("znyzhka"));
    }
    return totals;
}

Rows PaymentList(Database& db, int pid) {
    return db.Query(PaymentListSql(pid));
}

// An SQL sum over no visits yields one row holding NULL, which is read as zero, as is a result
// with no rows.
Money AccountCost(Database& db, int pid) {
    const Rows rows = db.Query(AccountCostSql(pid));
    if (rows.Count() == 0 || rows.IsNull(0, 0)) return {};
    return Money::fromDouble(rows.Value(0, 0).toDouble());
}

// Balance 100 with discount 30 gives 70. Balance −50 with no discount gives 50, the size of the
// overpayment. Balance 100 with discount 150 gives nothing, as does any negative rest once a
// discount is set.
std::optional<Money> ProposedPayment(Money balance, Money discount) {
    const Money rest = balance - discount;
    if (rest >= Money{}) return rest;
    if (discount != Money{}) return std::nullopt;
    return Money{} - rest;
}

QString DiscountRefusal(Money balance, Money discount) {
    if (discount <= Money{} || discount <= balance) return {};
    return QStringLiteral("Знижка не може бути більшою за вартість послуг (%1) !").arg(MoneyTextUah(balance));
}

QString DeletePaymentQuestion(Money amount, const QDate& day) {
    return QStringLiteral("Видалити платіж у розмірі %1 грн. за %2")
        .arg(MoneyText(amount), day.toString(QStringLiteral("dd.MM.yyyy")));
}

void AddPayment(Database& db, int pid, Money paid, Money discount, const QDate& day) {
    db.Exec(AddPaymentSql(pid, paid, discount, day));
}

void DeletePayment(Database& db, qint64 payid) {
    db.Exec(DeletePaymentSql(payid));
}

}  // namespace orvex
