#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "CardFileFixture.h"
#include "core/Lang.h"
#include "core/db/RowSet.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"

namespace orvex {
namespace {

class VisitPageTest : public test::CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
        kart().show();
        kart().ui.pages->setCurrentIndex(1);
    }
    TKartForm& kart() { return *windows.kart; }
    RowSet& visits() { return kart().ui.visits->visits(); }
};

TEST_F(VisitPageTest, ThreeVisitsWithTextsAndPrices) {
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
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0) << "cancelling discards them";

    Type(kart().ui.visits->ui.likuv, QStringLiteral("Пломба"));
    QueueReportItems();
    kart().ui.visits->SaveVisit();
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
    ctx.db.Exec(QStringLiteral(
        "INSERT INTO vidv(pid,vdate,vtime,perv) VALUES(5,#4/2/2007#,#12/30/1899 9:5:0#,True)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(1,9,1)"));
    kart().ui.visits->LoadVisits();
    EXPECT_EQ(kart().ui.visits->ui.visitTabs->tabText(0), "2 квітня");
    prompts.AnswerNo();
    kart().ui.visits->DeleteVisit();
    prompts.AnswerYes();
    kart().ui.visits->DeleteVisit();
    EXPECT_EQ(prompts.Texts(),
              QStringList(2, QStringLiteral("Ви дійсно бажаєте видалити відвідування 2 квітня 2007р. ?")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0);
    EXPECT_EQ(kart().ui.visits->ui.visitCounter->text(), "Відвідування : 0 з 0");
    EXPECT_FALSE(kart().ui.visits->ui.dateTimePanel->isVisible());

    // Edited on another workstation: refused with its message.
    kart().ui.visits->AddVisit();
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
    ctx.serverLinkDown = true;
    kart().ui.visits->AddVisit();
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Не можна додавати направлення, оскільки відсутній зв`язок із сервером."}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 0);
}

}  // namespace
}  // namespace orvex
