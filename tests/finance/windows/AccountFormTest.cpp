/*
 * Drives the account window and the payment dialog through the card file window, the way a user
 * does. SetUp gives patient 5 two visits costing 1000 in total and two payments. It installs a
 * recording presenter so that prints are captured rather than shown, and shows the card window on
 * its second page. Modal payment dialogs are handled in WhenModal callbacks registered before the
 * blocking call. Confirmations and warnings go through the scripted prompts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "core/db/RowSet.h"
#include "finance/MoneyEdit.h"
#include "finance/TAccountForm.h"
#include "finance/TPayForm.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "reports/ReportEngine.h"
#include "support/RecordingPresenter.h"

namespace orvex {
namespace {

// Іваненко's treatment cost 1000 (600,10 and 399,90); he paid 600 with a discount of 50, then 100.
class AccountFormTest : public test::CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Іваненко Іван"), 1);
        for (const char* sum : {"600.1", "399.9"})
            ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,sum) VALUES(5,#3/1/2007#,%1)").arg(QString::fromLatin1(sum)));
        ctx.db.Exec(QStringLiteral("INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(5,600,50,#3/1/2007#)"));
        ctx.db.Exec(QStringLiteral("INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(5,100,0,#3/9/2007#)"));
        // Prints go to the recorder. TearDown removes it again before this member is destroyed
        // with the fixture.
        InstallReportPresenter(&recorder);
        windows.kart->show();
        windows.kart->ui.pages->setCurrentIndex(1);
    }
    void TearDown() override {
        InstallReportPresenter(nullptr);
        CardFileTest::TearDown();
    }
    TAccountForm& account() { return *windows.account; }
    // Finds a payment control by its caption and returns nullptr when none matches, so a test
    // asserts the pointer before clicking it.
    QPushButton* Button(const char* caption) {
        for (QWidget* w : windows.kart->ui.visits->ui.paymentControls)
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == QString::fromUtf8(caption)) return b;
        return nullptr;
    }
    test::RecordingPresenter recorder;
};

TEST_F(AccountFormTest, BalanceInRedThenAPaymentWithDiscountThenDeletedAgain) {
    ASSERT_TRUE(Button("Баланс"));
    ASSERT_TRUE(Button("Баланс")->isEnabled());
    Button("Баланс")->click();
    ASSERT_TRUE(account().isVisible());
    // The account window is expected to stay above the card window.
    EXPECT_TRUE(account().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(account().ui.cost->text(), "1000,00 грн.");
    EXPECT_EQ(account().ui.paid->text(), "700,00 грн.");
    EXPECT_EQ(account().ui.discount->text(), "50,00 грн.");
    EXPECT_EQ(account().ui.balance->text(), "250,00 грн.");
    // The owed balance is coloured through the style sheet with #c00000.
    EXPECT_TRUE(account().ui.balance->styleSheet().contains("#c00000"));
    ASSERT_EQ(account().ui.payments->rowCount(), 2);
    // Payments are listed newest first, so row 0 is the payment of 9 March.
    EXPECT_EQ(account().ui.payments->item(0, 0)->text(), "09.03.2007");
    EXPECT_EQ(account().ui.payments->item(1, 1)->text(), "600,00 грн.");
    SaveScreen(&account(), QStringLiteral("account"));

    // The dialog proposes the balance; a discount of 50,00 lowers the amount to 200,00.
    bool sawDialog = false;
    // Registered before Pay, because Pay blocks inside the modal dialog until it is accepted or
    // rejected.
    WhenModal([&] {
        auto* pay = qobject_cast<TPayForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(pay);
        sawDialog = true;
        // The dialog proposes the whole balance of 1000 - 700 - 50 = 250 as the amount to pay.
        EXPECT_EQ(pay->ui.paid->text(), "250,00");
        EXPECT_EQ(pay->ui.cost->text(), "250,00 грн.");
        EXPECT_EQ(pay->ui.discount->text(), "0,00");
        EXPECT_EQ(pay->ui.day->date(), QDate::currentDate());
        pay->ui.discount->setFocus();
        pay->ui.discount->selectAll();
        Type(pay->ui.discount, QStringLiteral("50"));
        EXPECT_EQ(pay->ui.discount->text(), "50,00");
        EXPECT_EQ(pay->ui.paid->text(), "200,00");
        pay->ui.day->setDate(QDate(2007, 3, 20));
        SaveScreen(pay, QStringLiteral("pay"));
        pay->Accept();
    });
    // Opens the dialog, which the callback above fills in and accepts; Pay returns after the
    // payment is stored.
    account().Pay();
    ASSERT_TRUE(sawDialog);
    const Rows paid = ctx.db.Query(QStringLiteral("SELECT pcnt, znyzhka, pdat FROM payments ORDER BY payid DESC"));
    EXPECT_DOUBLE_EQ(paid.Value(0, "pcnt").toDouble(), 200);
    EXPECT_DOUBLE_EQ(paid.Value(0, "znyzhka").toDouble(), 50);
    // Cost 1000 less 900 paid and 100 in discounts gives 0, shown black.
    EXPECT_EQ(account().ui.balance->text(), "0,00 грн.");
    EXPECT_TRUE(account().ui.balance->styleSheet().contains("#000000"));
    EXPECT_EQ(account().ui.payments->item(0, 1)->text(), "200,00 грн.");

    // Deleted again, after the question with the amount in two decimals.
    account().ui.payments->selectRow(0);
    // The yes answer is scripted before DeletePayment asks its question.
    prompts.AnswerYes();
    account().DeletePayment();
    EXPECT_TRUE(prompts.Saw("Видалити платіж у розмірі 200,00 грн. за 20.03.2007"));
    // Only the two payments from SetUp remain, so the balance returns to 250.
    EXPECT_EQ(Scalar("SELECT count(*) FROM payments").toInt(), 2);
    EXPECT_EQ(account().ui.balance->text(), "250,00 грн.");
}

// Typed with the keyboard as a user does: the proposal is replaced, not typed in front of, and a
// discount above the balance is refused instead of becoming a payment.
TEST_F(AccountFormTest, TypingReplacesTheProposalAndTooLargeADiscountIsRefused) {
    bool sawDialog = false;
    WhenModal([&] {
        auto* pay = qobject_cast<TPayForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(pay);
        sawDialog = true;
        // A failed step must not leave the dialog open: the test would wait for it forever.
        const std::unique_ptr<TPayForm, void (*)(TPayForm*)> closer(pay, [](TPayForm* p) {
            if (p->isVisible()) p->reject();
        });
        pay->activateWindow();
        // The focus checks below only hold once the dialog is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(pay));
        ASSERT_EQ(QApplication::focusWidget(), pay->ui.paid);
        EXPECT_EQ(pay->ui.paid->selectedText(), "250,00") << "the whole proposal is selected";
        // The keys replace the selected proposal, so the field reads 300,00 instead of 300250,00.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
        EXPECT_EQ(pay->ui.paid->text(), "300,00");

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), pay->ui.discount);
        EXPECT_EQ(pay->ui.discount->selectedText(), "0,00");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("800"));
        EXPECT_EQ(pay->ui.discount->text(), "800,00");
        // 80,00 on the way set 170,00; the 800,00 above the balance left it, never 550,00.
        EXPECT_EQ(pay->ui.paid->text(), "170,00") << "never filled from a negative difference";
        SaveScreen(pay, QStringLiteral("pay-discount-refused"));
        // The discount of 800 is above the balance of 250, so acceptance is refused with a warning
        // and the dialog stays open.
        pay->ui.acceptButton->click();
        EXPECT_TRUE(pay->isVisible());
        EXPECT_EQ(prompts.Texts(), QStringList{"Знижка не може бути більшою за вартість послуг (250,00 грн.) !"});

        // Back to the paid field by Shift+Tab: selected whole again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), pay->ui.paid);
        // Returning to the paid field selects its whole text again, ready to be replaced.
        EXPECT_EQ(pay->ui.paid->selectedText(), "170,00");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab selects the whole discount, so typing 50 makes it 50,00, and the amount becomes 250
        // - 50 = 200,00.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
        EXPECT_EQ(pay->ui.paid->text(), "200,00");
        SaveScreen(pay, QStringLiteral("pay-typed"));
        pay->ui.acceptButton->click();
    });
    // This control brings up the account window, whose pay button then opens the dialog handled
    // above.
    Button("Оплата послуг")->click();
    account().ui.payButton->click();
    ASSERT_TRUE(sawDialog);
    const Rows paid = ctx.db.Query(QStringLiteral("SELECT pcnt, znyzhka FROM payments ORDER BY payid DESC"));
    ASSERT_EQ(paid.Count(), 3);
    EXPECT_DOUBLE_EQ(paid.Value(0, "pcnt").toDouble(), 200);
    EXPECT_DOUBLE_EQ(paid.Value(0, "znyzhka").toDouble(), 50);
}

// An amount of zero is refused even with a discount. The callback then rejects the dialog itself
// so that Pay returns.
TEST_F(AccountFormTest, ZeroAmountIsRefusedAndTheDialogStays) {
    Button("Оплата послуг")->click();
    WhenModal([&] {
        auto* pay = qobject_cast<TPayForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(pay);
        pay->ui.paid->SetAmount({});
        pay->ui.discount->SetAmount(Money::fromDouble(10));
        pay->Accept();
        EXPECT_TRUE(pay->isVisible());
        pay->reject();
    });
    account().Pay();
    EXPECT_TRUE(prompts.Saw("Необхідно ввести суму платежа більшу за нуль !"));
    EXPECT_EQ(Scalar("SELECT count(*) FROM payments").toInt(), 2);
}

// F10 ends the program from the payment dialog, even with the caret in a field: the dialog closes
// without a payment first. The program stays usable for the windows still running.
TEST_F(AccountFormTest, F10InThePaymentDialogClosesItWithoutAPayment) {
    account().show();
    // The second round shows that after F10 the dialog can be opened again.
    for (int round = 0; round < 2; ++round) {
        bool sawDialog = false;
        WhenModal([&] {
            auto* pay = qobject_cast<TPayForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(pay);
            sawDialog = true;
            pay->ui.paid->setFocus();
            QTest::keyClick(pay->ui.paid, Qt::Key_F10);
            EXPECT_FALSE(pay->isVisible());
            // Rejects only if F10 failed to close the dialog, so a failure cannot hang the test.
            if (pay->isVisible()) pay->reject();
        });
        account().Pay();
        EXPECT_TRUE(sawDialog) << round;
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM payments").toInt(), 2);
}

TEST_F(AccountFormTest, NoServerNoPaymentAndDeletingNeedsTheRight) {
    account().show();
    // With the server link down, Pay only warns and opens no dialog.
    ctx.serverLinkDown = true;
    account().Pay();  // no dialog comes: a modal one would hang the test
    EXPECT_TRUE(prompts.Saw("Не можна змінювати дані, оскільки відсутній зв`язок із сервером."));
    ctx.serverLinkDown = false;

    // User 2 lacks the right: the delete leaves both payments, and the context menu shows the item
    // disabled.
    LogInAs(2);  // without the history right
    account().Refresh();
    account().ui.payments->selectRow(0);
    account().DeletePayment();
    EXPECT_EQ(Scalar("SELECT count(*) FROM payments").toInt(), 2);
    OpenContextMenu(account().ui.payments->viewport(), {10, 10}, [](QMenu* menu) {
        EXPECT_FALSE(Item(menu, QStringLiteral("Видалити платіж"))->isEnabled());
        menu->close();
    });
}

TEST_F(AccountFormTest, LastPaymentDeletedLeavesTheMenuItemDisabled) {
    account().show();
    // One payment is left; deleting it through the context menu empties the table, after which the
    // item is disabled.
    ctx.db.Exec(QStringLiteral("DELETE FROM payments WHERE pcnt=600"));
    account().Refresh();
    account().ui.payments->selectRow(0);
    prompts.AnswerYes();
    OpenContextMenu(account().ui.payments->viewport(), {10, 10},
                    [](QMenu* menu) { Choose(menu, QStringLiteral("Видалити платіж")); });
    EXPECT_EQ(account().ui.payments->rowCount(), 0);
    OpenContextMenu(account().ui.payments->viewport(), {10, 10}, [](QMenu* menu) {
        EXPECT_FALSE(Item(menu, QStringLiteral("Видалити платіж"))->isEnabled());
        menu->close();
    });
}

TEST_F(AccountFormTest, PrintsThePaymentsNewestFirst) {
    account().show();
    account().ui.printButton->click();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].name, "PayList");
    const QString html = recorder.shown[0].html;
    EXPECT_TRUE(html.contains("Іваненко Іван"));
    // In the printed list the newer date comes before the older one, and the total paid is 700.
    EXPECT_LT(html.indexOf("09.03.2007"), html.indexOf("01.03.2007"));
    EXPECT_TRUE(html.contains("700,00 грн."));
}

// The account window follows the patient located in the card window; patient 6 has no visits and
// no payments, so everything reads zero.
TEST_F(AccountFormTest, FollowsTheCurrentPatient) {
    AddPatientRow(6, QStringLiteral("Антоненко Ганна"), 1);
    windows.kart->ReloadPatientList();
    windows.kart->patients().Locate(QStringLiteral("pid"), 5);
    account().show();
    EXPECT_EQ(account().ui.cost->text(), "1000,00 грн.");
    windows.kart->patients().Locate(QStringLiteral("pid"), 6);
    EXPECT_EQ(account().ui.cost->text(), "0,00 грн.");
    EXPECT_EQ(account().ui.payments->rowCount(), 0);
}

}  // namespace
}  // namespace orvex
