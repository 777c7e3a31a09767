/*
 * Tests the account arithmetic and its texts against a fresh database for each test, holding one
 * patient with pid 1. Visits are inserted as vidv rows and payments through AddPayment. Totals
 * sums the payment list and the visit cost read back from the database. The proposal, the discount
 * refusal and the delete question are tested as plain functions, without a database.
 */
#include <gtest/gtest.h>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "finance/Account.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

// Builds Money from an amount in hryvnias, so Uah(12.5) is twelve hryvnias fifty kopecks.
Money Uah(double value) {
    return Money::fromDouble(value);
}

class AccountTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        // Every test in this fixture works on patient 1.
        db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid) VALUES(1,\"Іваненко Іван\",1)"));
    }
    // Each visit is dated 2 April 2007 and its sum is written through SqlMoney, as the program
    // writes it.
    void Visit(double sum) {
        db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,sum) VALUES(1,%1,%2)")
                    .arg(SqlDate(QDate(2007, 4, 2)), SqlMoney(Uah(sum))));
    }
    // Reads both the payments and the cost again on each call, so it reflects payments added after
    // an earlier call.
    AccountTotals Totals() { return SumPayments(PaymentList(db, 1), AccountCost(db, 1)); }
};

TEST_F(AccountTest, PatientWithoutVisitsOrPaymentsIsSquare) {
    const AccountTotals t = Totals();
    EXPECT_EQ(MoneyTextUah(t.cost), "0,00 грн.");
    EXPECT_EQ(MoneyTextUah(t.paid), "0,00 грн.");
    EXPECT_EQ(MoneyTextUah(t.Balance()), "0,00 грн.");
    EXPECT_EQ(t.Colour(), BalanceColour::Black);
}

TEST_F(AccountTest, CostLessPaymentsAndDiscountIsOwedInRed) {
    Visit(600.10);
    Visit(399.90);
    AddPayment(db, 1, Uah(600), Uah(50), QDate(2007, 4, 2));
    AddPayment(db, 1, Uah(100), {}, QDate(2007, 4, 9));
    const AccountTotals t = Totals();
    EXPECT_EQ(t.cost, Uah(1000));  // exact: 600,10 + 399,90 adds up in Money, not in binary fractions
    EXPECT_EQ(t.paid, Uah(700));
    EXPECT_EQ(t.discount, Uah(50));
    // The balance is the cost less payments and discount: 1000 - 700 - 50 = 250 still owed, shown
    // red.
    EXPECT_EQ(MoneyTextUah(t.Balance()), "250,00 грн.");
    EXPECT_EQ(t.Colour(), BalanceColour::Red);

    // Newest first, as the account lists them and the print reads them.
    const Rows list = PaymentList(db, 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.columns, (QStringList{"payid", "pid", "pcnt", "znyzhka", "pdat"}));
    // Row 0 is the 100 from 9 April, which is newer than the 600 from 2 April.
    EXPECT_DOUBLE_EQ(list.Value(0, "pcnt").toDouble(), 100);

    AddPayment(db, 1, Uah(300), {}, QDate(2007, 4, 10));
    // Paid becomes 700 + 300 = 1000; with the 50 discount the balance is -50, an overpayment shown
    // green.
    EXPECT_EQ(Totals().Colour(), BalanceColour::Green);
    // The list was read before the 300 was added, so its row 0 is still the 100; deleting it
    // leaves 600 + 300 = 900.
    DeletePayment(db, list.Value(0, "payid").toLongLong());
    EXPECT_EQ(Totals().paid, Uah(900));
}

TEST_F(AccountTest, KopecksReachTheDatabaseExactly) {
    // Raw units are passed straight to the database to show that no rounding happens on the way in
    // or out.
    AddPayment(db, 1, Money{123456700}, Money{50}, QDate(2007, 4, 2));
    EXPECT_EQ(Totals().paid, Money{123456700});
    EXPECT_EQ(Totals().discount, Money{50});
    // The SQL uses a dot decimal, writes an empty discount as 0 and writes the date as
    // #month/day/year#.
    EXPECT_EQ(AddPaymentSql(1, Uah(12.5), {}, QDate(2007, 4, 2)),
              "INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(1,12.5,0,#4/2/2007#)");
}

// From the cases: a paid amount is proposed only when the discount does not exceed the balance, or
// when there is no discount. It is the balance less the discount, taken without its sign. Every
// other case is refused.
TEST(Payment, ProposalIsTheBalanceLessTheDiscountWithoutASign) {
    struct Case {
        double balance, discount;
        std::optional<double> proposed;  // none: the paid field is left alone
        bool refused;
    } const cases[] = {{250, 0, 250, false},    {250, 50, 200, false}, {-30, 0, 30, false},
                       {0, 0, 0, false},        {250, 250, 0, false},  {500, 800, std::nullopt, true},
                       {250, 250.01, std::nullopt, true}, {-30, 10, std::nullopt, true}, {0, 5, std::nullopt, true}};
    for (const Case& c : cases) {
        const auto proposed = ProposedPayment(Uah(c.balance), Uah(c.discount));
        EXPECT_EQ(proposed.has_value(), c.proposed.has_value()) << c.balance << " " << c.discount;
        if (proposed && c.proposed) {
            EXPECT_EQ(*proposed, Uah(*c.proposed)) << c.balance << " " << c.discount;
        }
        EXPECT_EQ(DiscountRefusal(Uah(c.balance), Uah(c.discount)).isEmpty(), !c.refused) << c.balance << " " << c.discount;
    }
    // The refusal names the balance it was checked against, formatted as money.
    EXPECT_EQ(DiscountRefusal(Uah(500), Uah(800)), "Знижка не може бути більшою за вартість послуг (500,00 грн.) !");
}

TEST(Payment, DeleteQuestionShowsTwoDecimals) {
    EXPECT_EQ(DeletePaymentQuestion(Uah(600), QDate(2007, 4, 2)), "Видалити платіж у розмірі 600,00 грн. за 02.04.2007");
    EXPECT_EQ(DeletePaymentQuestion(Uah(12.5), QDate(2007, 4, 2)), "Видалити платіж у розмірі 12,50 грн. за 02.04.2007");
}

}  // namespace
}  // namespace orvex
