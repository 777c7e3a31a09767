/*
 * Tests the visit page of the patient card. It covers adding visits and their first-visit flag,
 * saving texts and prices, report items queued until save, and deletion with its confirmation. It
 * also covers the per-visit lock held through the network, the history and finance rights, and the
 * money rules of the price field. The scripted prompter takes its answers before the call that
 * asks, and records every message shown. The fake network records the locks taken and released,
 * the refresh messages sent, and the locks that another workstation holds.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "CardFileFixture.h"
#include "core/Lang.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "users/TLoginForm.h"

namespace orvex {
namespace {

// Fixture with patient 5 and the card open on its visits page, with no visits yet.
class VisitPageTest : public test::CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
        kart().show();
        kart().ui.pages->setCurrentIndex(1);
    }
    TKartForm& kart() { return *windows.kart; }
    // The rows of the patient's visits; the page's current tab sets which row is current.
    RowSet& visits() { return kart().ui.visits->visits(); }
};

TEST_F(VisitPageTest, ThreeVisitsWithTextsAndPrices) {
    // All three are added on the same day, so only the first gets perv set.
    for (int i = 0; i < 3; ++i) kart().ui.visits->AddVisit();
    ASSERT_EQ(visits().Count(), 3);
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->count(), 3);
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->currentIndex(), 2) << "the newest visit is selected";
    EXPECT_EQ(kart().ui.visits->ui.visitCounter->text(), "Відвідування : 3 з 3");
    const Rows perv = ctx.db.Query(QStringLiteral("SELECT perv FROM vidv ORDER BY vid"));
    EXPECT_EQ(perv.Value(0, 0).toInt(), 1);
    EXPECT_EQ(perv.Value(1, 0).toInt(), 0) << "a second visit on the same day is not the first";
    EXPECT_EQ(perv.Value(2, 0).toInt(), 0);

    const QStringList treatments = {"Пломба 36", "Чистка", "Огляд"};
    const QStringList prices = {"450,50", "300", "0,75"};
    // Switching tabs moves to that visit's row; the price is selected whole first so typing
    // replaces it.
    for (int i = 0; i < 3; ++i) {
        kart().ui.visits->ui.visitTabs->setCurrentIndex(i);
        Type(kart().ui.visits->ui.likuv, treatments[i]);
        kart().ui.visits->ui.price->setFocus();
        kart().ui.visits->ui.price->selectAll();
        Type(kart().ui.visits->ui.price, prices[i]);
    }
    kart().ui.visits->SaveVisit();
    const Rows saved = ctx.db.Query(QStringLiteral("SELECT likuv, sum FROM vidv ORDER BY vid"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(saved.Value(i, "likuv").toString(), treatments[i]);
    EXPECT_DOUBLE_EQ(saved.Value(0, "sum").toDouble(), 450.5);
    EXPECT_DOUBLE_EQ(saved.Value(1, "sum").toDouble(), 300);
    EXPECT_DOUBLE_EQ(saved.Value(2, "sum").toDouble(), 0.75);
    // The lock of visit 1 is taken for editing and released once the visit is saved.
    EXPECT_TRUE(network->taken.contains(QStringLiteral("v1")));
    EXPECT_TRUE(network->released.contains(QStringLiteral("v1")));
    EXPECT_EQ(network->sent.count(QStringLiteral("vidvrefresh")), 3 + 3);  // three adds, three saves
    SaveScreen(&kart(), QStringLiteral("kart-visits"));
}

TEST_F(VisitPageTest, PendingReportItemsAreWrittenOnlyWhenTheVisitIsSaved) {
    // The database refuses code 999, so one of the three items fails to be written.
    ctx.db.ExecNative(
        QStringLiteral("CREATE TRIGGER zvit_refused BEFORE INSERT ON zvit WHEN new.fid=999 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Each Add holds a count third and a code second: the counts 6 and 3 of codes 15 and 16 sum to
    // 9.
    const auto QueueReportItems = [this] {
        ReportItemQueue& queue = kart().ui.visits->pendingReportItems();
        queue.Add({1, 15, 6});
        queue.Add({1, 999, 1});
        queue.Add({1, 16, 3});
    };
    kart().ui.visits->AddVisit();
    Type(kart().ui.visits->ui.likuv, QStringLiteral("Пломба"));
    QueueReportItems();
    kart().ui.visits->CancelVisit();
    // Nothing reaches zvit while the items are only queued, and CancelVisit drops them.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0) << "cancelling discards them";

    Type(kart().ui.visits->ui.likuv, QStringLiteral("Пломба"));
    QueueReportItems();
    kart().ui.visits->SaveVisit();
    // Code 999 is refused by the trigger and skipped, while the other two are still written: 6 + 3
    // = 9.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(cnt) FROM zvit")).toDouble(), 9)
        << "a failing one is skipped";
    EXPECT_EQ(kart().ui.visits->reportItems().Count(), 2);
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"Частину звітної інформації цього відвідування не вдалося зберегти."})
        << "the user hears of it once";
    prompts.Clear();

    // Emptying the treatment of a visit with report items asks; No keeps them.
    kart().ui.visits->ui.likuv->selectAll();
    QTest::keyClick(kart().ui.visits->ui.likuv, Qt::Key_Delete);
    prompts.AnswerNo();
    kart().ui.visits->SaveVisit();
    EXPECT_EQ(
        prompts.Texts(),
        QStringList({"Інформація про лікування пуста. Видалити звітну інформацію щодо цього лікування?"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 2);
}

TEST_F(VisitPageTest, DeletingAVisitAsksWithItsDate) {
    // The date is read as April 2 and the time of day as 9:05, shown with a two-digit minute.
    ctx.db.Exec(QStringLiteral(
        "INSERT INTO vidv(pid,vdate,vtime,perv) VALUES(5,#4/2/2007#,#12/30/1899 9:5:0#,True)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(1,9,1)"));
    kart().ui.visits->LoadVisits();
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->tabText(0), "2 квітня");
    EXPECT_EQ(kart().ui.visits->ui.visitHour->text() + ':' + kart().ui.visits->ui.visitMinute->text(), "9:05");
    // The first deletion is answered No and keeps the visit; the second is answered Yes, and both
    // ask with the same text.
    prompts.AnswerNo();
    kart().ui.visits->DeleteVisit();
    prompts.AnswerYes();
    kart().ui.visits->DeleteVisit();
    EXPECT_EQ(prompts.Texts(),
              QStringList(2, QStringLiteral("Ви дійсно бажаєте видалити відвідування 2 квітня 2007р. ?")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 0);
    // The visit's zvit row goes with it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0);
    EXPECT_EQ(kart().ui.visits->ui.visitCounter->text(), "Відвідування : 0 з 0");
    EXPECT_FALSE(kart().ui.visits->ui.dateTimePanel->isVisible());

    // Edited on another workstation: refused with its message.
    kart().ui.visits->AddVisit();
    // The lock name is "v" followed by the visit's vid; a lock held elsewhere refuses the deletion
    // before anything is asked.
    network->lockedElsewhere.insert("v" + QString::number(visits().Int(QStringLiteral("vid"))));
    kart().ui.visits->DeleteVisit();
    EXPECT_EQ(prompts.Texts().last(),
              "Відвідування редагується іншим користувачом, або відсутній зв`язок з сервером!");
}

TEST_F(VisitPageTest, WithoutTheHistoryRightTextsAreReadOnly) {
    LogInAs(2);  // allreg, no vedit
    kart().hide();
    kart().show();
    kart().ui.visits->AddVisit();
    EXPECT_TRUE(kart().ui.visits->ui.likuv->isReadOnly());
    EXPECT_FALSE(kart().ui.visits->ui.visitDate->isEnabled());
    EXPECT_FALSE(kart().ui.visits->ui.deleteVisitButton->isEnabled());
}

TEST_F(VisitPageTest, AddingWhileTheServerIsUnreachableIsRefused) {
    // A visit is not added while the server cannot be reached, and the database stays untouched.
    ctx.serverLinkDown = true;
    kart().ui.visits->AddVisit();
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Не можна додавати направлення, оскільки відсутній зв`язок із сервером."}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 0);
}

// However the deletion of a visit is asked for, it needs the history right; and a visit put in edit
// (as the template menus do on the newest visit) keeps its texts, date and price read-only.
TEST_F(VisitPageTest, WithoutTheHistoryRightNothingDeletesOrChangesAVisit) {
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv,likuv) VALUES(5,#4/2/2007#,True,\"Огляд\")"));
    // The card is shown again after the login so that the new user's rights apply.
    LogInAs(2);  // works for all doctors, no history right
    kart().hide();
    kart().show();
    kart().ui.visits->LoadVisits();
    ASSERT_EQ(visits().Count(), 1);
    VisitPage& page = *kart().ui.visits;

    EXPECT_FALSE(page.ui.deleteVisitButton->isEnabled());
    QAction* menuItem = MenuItem(&kart(), QStringLiteral("Відвідування/Видалити"));
    ASSERT_TRUE(menuItem);
    EXPECT_FALSE(menuItem->isEnabled());
    // Triggering the disabled action does nothing, so no message appears.
    menuItem->trigger();
    bool tabItemEnabled = true;
    OpenContextMenu(page.ui.visitTabs, page.ui.visitTabs->tabRect(0).center(), [&](QMenu* menu) {
        QAction* item = Item(menu, QStringLiteral("Видалити відвідування"));
        ASSERT_TRUE(item);
        tabItemEnabled = item->isEnabled();
    });
    EXPECT_FALSE(tabItemEnabled);
    EXPECT_TRUE(prompts.Texts().isEmpty());
    page.DeleteVisit();  // started some other way
    EXPECT_EQ(prompts.Texts(), QStringList{"У Вас не має прав на зміну історії хвороби !"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 1);

    // Putting the row into edit is allowed, but the typed text and price are not taken.
    ASSERT_TRUE(visits().Edit());
    EXPECT_TRUE(page.ui.likuv->isReadOnly());
    EXPECT_TRUE(page.ui.price->isReadOnly());
    Type(page.ui.likuv, QStringLiteral(" і пломба"));
    Type(page.ui.price, QStringLiteral("5"));
    // A change made in code to the hour is refused too, so vtime stays null when the row is
    // posted.
    page.ui.visitHour->setValue(15);  // disabled for the user; a change from elsewhere is refused too
    visits().Post();
    const Rows stored = ctx.db.Query(QStringLiteral("SELECT likuv, sum, vtime FROM vidv"));
    EXPECT_EQ(stored.Value(0, "likuv").toString(), "Огляд");
    EXPECT_EQ(stored.Value(0, "sum").toDouble(), 0);
    EXPECT_TRUE(stored.Value(0, "vtime").isNull());
}

TEST_F(VisitPageTest, TheTabMenuDeletesTheClickedVisitByTheButtonsRules) {
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/2/2007#,True)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/5/2007#,False)"));
    VisitPage& page = *kart().ui.visits;
    page.LoadVisits();
    // The newest visit is current, while the context menu below is opened on the first tab.
    ASSERT_EQ(page.ui.visitTabs->currentIndex(), 1);

    QStringList items;
    bool newVisitHasAction = true;
    prompts.AnswerYes();
    OpenContextMenu(page.ui.visitTabs, page.ui.visitTabs->tabRect(0).center(), [&](QMenu* menu) {
        for (QAction* a : menu->actions()) items << a->text();
        // Opened on a tab that is not the current one, the menu keeps "Нове відвідування"
        // disabled.
        newVisitHasAction = Item(menu, QStringLiteral("Нове відвідування"))->isEnabled();
        SaveScreen(menu, QStringLiteral("visit-tab-menu"));
        Choose(menu, QStringLiteral("Видалити відвідування"));
    });
    EXPECT_EQ(items, QStringList({"Нове відвідування", "Видалити відвідування"}));
    EXPECT_FALSE(newVisitHasAction);
    EXPECT_EQ(prompts.Texts(), QStringList{"Ви дійсно бажаєте видалити відвідування 2 квітня 2007р. ?"});
    // The visit whose tab was clicked is deleted, not the current one, and one refresh is sent for
    // it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT vid FROM vidv")).toInt(), 2) << "the clicked visit goes";
    EXPECT_EQ(network->sent.count(QStringLiteral("vidvrefresh")), 1);

    // Edited on another workstation: refused with the button's message, nothing asked.
    network->lockedElsewhere.insert(QStringLiteral("v2"));
    OpenContextMenu(page.ui.visitTabs, page.ui.visitTabs->tabRect(0).center(),
                    [](QMenu* menu) { Choose(menu, QStringLiteral("Видалити відвідування")); });
    EXPECT_EQ(prompts.Texts().last(),
              "Відвідування редагується іншим користувачом, або відсутній зв`язок з сервером!");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 1);
}

// The price field follows the money input rules: whatever is typed or pasted, the field shows the
// amount that is stored, with two decimals.
TEST_F(VisitPageTest, ThePriceShowsExactlyWhatIsStored) {
    VisitPage& page = *kart().ui.visits;
    page.AddVisit();
    const struct {
        const char* input;
        bool pasted;
        const char* shown;
        double stored;
    } cases[] = {
        {"1 000,5", true, "1000,50", 1000.5},  // a blank and a missing decimal
        {"12abc", false, "12,00", 12},         // letters after a number
        {"abc", false, "0,00", 0},             // no number at all
        {"1234", true, "12,34", 12.34},        // digits alone are kopecks
        {"450,50", false, "450,50", 450.5},    // typed over the whole amount
        {"7,999", false, "7,99", 7.99},        // a third decimal is not taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        page.ui.price->setFocus();
        page.ui.price->selectAll();
        // Pasting goes through the clipboard and Ctrl+V, so it follows the same input rules as
        // typing.
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.input));
            QTest::keyClick(page.ui.price, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(page.ui.price, QString::fromUtf8(c.input));
        }
        EXPECT_EQ(page.ui.price->text(), QString::fromUtf8(c.shown));
        page.SaveVisit();
        EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT sum FROM vidv")).toDouble(), c.stored);
        // Checked again after the save, so the field shows what reads back from the database.
        EXPECT_EQ(page.ui.price->text(), QString::fromUtf8(c.shown)) << "as read back";
    }

    // Emptied and left, the field shows the nothing it holds.
    page.ui.price->selectAll();
    QTest::keyClick(page.ui.price, Qt::Key_Delete);
    EXPECT_EQ(page.ui.price->text(), "");
    // Leaving the emptied field makes it show 0,00, and 0 is what is stored.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(page.ui.price, &leave);
    EXPECT_EQ(page.ui.price->text(), "0,00");
    page.SaveVisit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sum FROM vidv")).toDouble(), 0);
}

TEST_F(VisitPageTest, WithoutTheFinanceRightNothingOfThePriceShows) {
    // The new user has the history right but not the finance right.
    Rights history;
    history.vedit = true;
    AddUser(QStringLiteral("Мельник Ганна"), history);
    // Rebuild makes the login window list the user just added.
    windows.login->Rebuild();
    // The patient is given to user 3, so that user is the one working with this card.
    ctx.db.Exec(QStringLiteral("UPDATE pac SET uid=3"));
    LogInAs(3);
    kart().close();
    kart().show();
    kart().ui.pages->setCurrentIndex(1);
    kart().ui.visits->AddVisit();
    for (const QString& text : {QStringLiteral("Ціна лікування:"), QStringLiteral("грн.")}) {
        // Every label with that text, wherever it sits on the card, must be hidden.
        for (QLabel* label : kart().findChildren<QLabel*>())
            if (label->text() == text) {
                EXPECT_FALSE(label->isVisible()) << text.toStdString();
            }
    }
    EXPECT_FALSE(kart().ui.visits->ui.price->isVisible());
    SaveScreen(&kart(), QStringLiteral("kart-visits-without-finance"));
}

}  // namespace
}  // namespace orvex
