/*
 * Drives the report-producing windows of the card-file application end to end and checks what
 * reaches the report presenter. The fixture adds patients 5 and 6, two visits and a payment for
 * patient 5. It installs a RecordingPresenter, so each report a window produces is captured as a
 * name plus its HTML. Dialog answers are queued with WhenModal or WhenPeriod before the action
 * that opens the dialog, because that action does not return until the modal dialog is closed.
 * Menu actions are looked up through Menu, which applies rights first, and screenshots are saved
 * along the way.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "app/TMainForm.h"
#include "core/db/RowSet.h"
#include "finance/TUOPForm.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "reports/ReportEngine.h"
#include "reports/THistoryForm.h"
#include "reports/TReportForm.h"
#include "reports/TSetPeriodForm.h"
#include "reports/TZvitEditForm.h"
#include "scheduling/TWeekForm.h"
#include "scheduling/TnagadForm.h"
#include "support/RecordingPresenter.h"

namespace orvex {
namespace {

// Шевченко Тарас (uid 1) has two patients with visits in March and April 2007 and a payment.
class ReportWindowsTest : public test::CardFileTest {
protected:
    // The visit texts are distinct so later tests can tell from the report HTML which visit a
    // report used. Dates are written as #month/day/year# literals, and times sit on the 12/30/1899
    // base date.
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Іваненко Іван"), 1);
        AddPatientRow(6, QStringLiteral("Петренко Ольга"), 2);
        for (const char* sql :
             {"INSERT INTO vidv(pid,vdate,vtime,skargy,diag,likuv,sum) VALUES(5,#3/12/2007#,#12/30/1899 10:0:0#,"
              "\"Біль від холодного\",\"Карієс 36\",\"Пломба 36\",300)",
              "INSERT INTO vidv(pid,vdate,vtime,skargy,diag,likuv,sum) VALUES(5,#4/2/2007#,#12/30/1899 9:5:0#,"
              "\"Нічний біль\",\"Пульпіт 46\",\"Ендодонтичне лікування 46\",450)",
              "INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(5,600,50,#4/2/2007#)"})
            ctx.db.Exec(QString::fromUtf8(sql));
        // Installed after the data is in place and removed in TearDown before the base teardown,
        // so the recorder, which belongs to this fixture, is never left installed after the
        // fixture is gone.
        InstallReportPresenter(&recorder);
    }
    void TearDown() override {
        InstallReportPresenter(nullptr);
        CardFileTest::TearDown();
    }

    // Answers the period dialog: `set` fills it, then "Ok".
    void WhenPeriod(const std::function<void(TSetPeriodForm*)>& set) {
        // The callback copies `set` because it runs later, while the period dialog is modal. It
        // finds the dialog as the active modal widget and fails the test if that is not a
        // TSetPeriodForm.
        WhenModal([set] {
            auto* period = qobject_cast<TSetPeriodForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(period);
            set(period);
            period->Confirm();
        });
    }
    // ApplyRights runs on every lookup so the action's enabled state matches the current rights
    // before a test checks or triggers it. The path is a slash-separated menu path given as UTF-8.
    QAction* Menu(const char* path) {
        windows.main->ApplyRights();
        return windows.main->action(QString::fromUtf8(path));
    }

    test::RecordingPresenter recorder;
};

TEST_F(ReportWindowsTest, PeriodDialogBoundsAndRememberedChoices) {
    TSetPeriodForm& period = *windows.setPeriod;
    WhenModal([&] {
        EXPECT_EQ(period.ui.kind->currentText(), "Місяць");
        EXPECT_EQ(period.ui.doctor->itemText(0), "Усі лікарі");
        EXPECT_TRUE(period.ui.periodBox->isVisible());
        EXPECT_FALSE(period.ui.rangeBox->isVisible());
        period.ui.year->setValue(2007);
        period.ui.month->setCurrentIndex(11);
        SaveScreen(&period, QStringLiteral("set-period-month"));
        period.Confirm();
    });
    // Choose blocks until the queued callback confirms. Month index 11 is the twelfth month, so
    // year 2007 gives the period 1 December to 31 December.
    TSetPeriodForm::Result r = period.Choose();
    EXPECT_TRUE(r.confirmed);
    EXPECT_EQ(r.start, QDate(2007, 12, 1));
    EXPECT_EQ(r.end, QDate(2007, 12, 31));

    // The choices stay; a range keeps its order whichever end is moved.
    WhenModal([&] {
        EXPECT_EQ(period.ui.month->currentIndex(), 11);
        EXPECT_EQ(period.ui.year->value(), 2007);
        period.ui.kind->setCurrentIndex(int(PeriodKind::Range));
        EXPECT_TRUE(period.ui.rangeBox->isVisible());
        EXPECT_FALSE(period.ui.periodBox->isVisible());
        period.ui.from->setDate(QDate(2008, 2, 10));
        period.ui.to->setDate(QDate(2008, 2, 20));
        // Setting "to" to the 5th, earlier than "from" on the 10th, pulls "from" back to the 5th.
        // Setting "from" to the 25th, past "to", then pushes "to" forward to the 25th.
        period.ui.to->setDate(QDate(2008, 2, 5));
        EXPECT_EQ(period.ui.from->date(), QDate(2008, 2, 5));
        period.ui.from->setDate(QDate(2008, 2, 25));
        EXPECT_EQ(period.ui.to->date(), QDate(2008, 2, 25));
        SaveScreen(&period, QStringLiteral("set-period-range"));
        period.Confirm();
    });
    // After those moves both ends are 25 February, so the range is a single day.
    r = period.Choose();
    EXPECT_EQ(r.start, QDate(2008, 2, 25));
    EXPECT_EQ(r.end, QDate(2008, 2, 25));

    WhenModal([&] {
        EXPECT_EQ(period.ui.kind->currentIndex(), int(PeriodKind::Range));
        // Rejecting gives an unconfirmed result, but the Range kind chosen before is still
        // selected when the dialog reopens.
        period.reject();
    });
    EXPECT_FALSE(period.Choose().confirmed);
}

TEST_F(ReportWindowsTest, DayReportsPresetTheCalendarDayAndLockTheKind) {
    // Day reports take their day from the main calendar selection, and the period dialog opens
    // with the kind fixed to Day.
    windows.main->ui.calendar->setSelectedDate(QDate(2007, 4, 2));
    WhenPeriod([](TSetPeriodForm* p) {
        EXPECT_EQ(p->ui.kind->currentIndex(), int(PeriodKind::Day));
        EXPECT_FALSE(p->ui.kind->isEnabled());
        EXPECT_EQ(p->ui.day->date(), QDate(2007, 4, 2));
        EXPECT_TRUE(p->ui.dayBox->isVisible());
        SaveScreen(p, QStringLiteral("set-period-day"));
    });
    ASSERT_TRUE(Menu("Звіт/Лікування щоденний")->isEnabled());
    Menu("Звіт/Лікування щоденний")->trigger();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].name, "LikReport");
    // Only the April visit carries this treatment, so finding it shows the report used the preset
    // calendar day.
    EXPECT_TRUE(recorder.shown[0].html.contains("Ендодонтичне лікування 46"));

    // The MOZ form is a day report too, so its kind is also locked; the April diagnosis appears in
    // it.
    WhenPeriod([](TSetPeriodForm* p) { EXPECT_FALSE(p->ui.kind->isEnabled()); });
    Menu("Звіт/Звітність МОЗ/Форма 037/o")->trigger();
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[1].name, "form37");
    EXPECT_TRUE(recorder.shown[1].html.contains("Пульпіт 46"));
}

TEST_F(ReportWindowsTest, FinancialReportsNeedTheAdministratorsPassword) {
    prompts.AnswerText(QStringLiteral("не той"));
    // The password answer is wrong, so no period dialog opens and no report is recorded. That is
    // why no WhenPeriod callback is queued here.
    Menu("Звіт/Фінансовий")->trigger();
    EXPECT_TRUE(recorder.shown.isEmpty());

    prompts.AnswerText(QString());  // the shipped password is empty
    // Unlike the day reports, the financial report leaves the kind selectable. A range covering
    // April 2007 takes in the payment dated 2 April.
    WhenPeriod([](TSetPeriodForm* p) {
        EXPECT_TRUE(p->ui.kind->isEnabled());
        p->ui.kind->setCurrentIndex(int(PeriodKind::Range));
        p->ui.from->setDate(QDate(2007, 4, 1));
        p->ui.to->setDate(QDate(2007, 4, 30));
    });
    Menu("Звіт/Фінансовий")->trigger();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].name, "Fin");
    // The payment total of 600 is formatted with two decimals and a comma separator.
    EXPECT_TRUE(recorder.shown[0].html.contains("600,00"));

    // Each financial menu action asks for the password again, so a fresh answer is queued before
    // the summary report.
    prompts.AnswerText(QString());
    WhenPeriod([](TSetPeriodForm*) {});
    Menu("Звіт/Узагальнений фін. звіт")->trigger();
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[1].name, "ConnonFin");
    EXPECT_TRUE(recorder.shown[1].html.contains("Шевченко Тарас"));
}

TEST_F(ReportWindowsTest, CardFilePrintsTheCardTheSheetAndTheHistory) {
    TKartForm& kart = *windows.kart;
    kart.show();
    kart.patients().Locate(QStringLiteral("pid"), 5);
    ASSERT_TRUE(kart.ui.cardPrintButton->isEnabled());
    // Each of the two buttons records its own report. The sheet button also switches the card to
    // page index 1.
    kart.ui.cardPrintButton->click();
    kart.ui.sheetButton->click();
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[0].name, "Card");
    EXPECT_TRUE(recorder.shown[0].html.contains("Іваненко Іван"));
    EXPECT_EQ(recorder.shown[1].name, "CardA");
    EXPECT_EQ(kart.ui.pages->currentIndex(), 1);

    // The newest visit is current and not the first: from its day, in add-on mode.
    bool sawHistory = false;
    // The history dialog is opened by the history print button below. Its defaults follow from the
    // current visit, 2 April, which is not the earliest one.
    WhenModal([&] {
        auto* history = qobject_cast<THistoryForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(history);
        sawHistory = true;
        EXPECT_EQ(history->ui.choice->currentIndex(), int(HistoryChoice::From));
        EXPECT_EQ(history->ui.day->date(), QDate(2007, 4, 2));
        EXPECT_TRUE(history->ui.addOn->isChecked());
        SaveScreen(history, QStringLiteral("history-print"));
        // Preview records the history report while the dialog stays open, so choices can still be
        // changed afterwards before exiting.
        history->ui.previewButton->click();
        // "До дати" allows no add-on mode, and switches it off.
        history->ui.choice->setCurrentIndex(int(HistoryChoice::Until));
        EXPECT_FALSE(history->ui.addOn->isChecked());
        EXPECT_FALSE(history->ui.addOn->isEnabled());
        history->ui.choice->setCurrentIndex(int(HistoryChoice::All));
        EXPECT_FALSE(history->ui.day->isVisible());
        history->ui.exitButton->click();
    });
    kart.ui.historyPrintButton->click();
    ASSERT_TRUE(sawHistory);
    ASSERT_EQ(recorder.shown.size(), 3);
    EXPECT_EQ(recorder.shown[2].name, "Card2");
    const QString html = recorder.shown[2].html;
    // The earlier March visit must appear in the history report, at a position past the start of
    // the HTML.
    const qsizetype earlier = html.indexOf("Біль від холодного");
    ASSERT_GT(earlier, 0);
    // Searching back from the March visit's text, the nearest colour must be #ffffff rather than
    // #000000. This is the add-on mode that was left on when preview was pressed.
    EXPECT_GT(html.lastIndexOf("#ffffff", earlier), html.lastIndexOf("#000000", earlier));
}

TEST_F(ReportWindowsTest, ReportItemsAddedWithLabourUnitsAndDeleted) {
    TKartForm& kart = *windows.kart;
    kart.show();
    kart.patients().Locate(QStringLiteral("pid"), 5);
    kart.ui.pages->setCurrentIndex(1);
    // The visit's id is read after switching to the visits page, and is used afterwards to query
    // the stored report items.
    const int vid = kart.ui.visits->visits().Int(QStringLiteral("vid"));
    TZvitEditForm& editor = *windows.zvitEdit;
    // Answers the labour-units dialog with a number, or cancels it.
    auto units = [](const QString& text) {
        WhenModal([text] {
            auto* dialog = qobject_cast<TUOPForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->ui.units->text(), "1");
            if (text.isEmpty()) {
                dialog->ui.cancelButton->click();
                return;
            }
            dialog->ui.units->setText(text);
            dialog->ui.okButton->click();
        });
    };
    // Rows are matched by the code stored under Qt::UserRole in column 0, not by their displayed
    // text. A code with no row selects nothing.
    auto pick = [&](int code) {
        for (int r = 0; r < editor.ui.codes->rowCount(); ++r)
            if (editor.ui.codes->item(r, 0)->data(Qt::UserRole).toInt() == code) editor.ui.codes->selectRow(r);
    };
    WhenModal([&] {
        ASSERT_TRUE(editor.isVisible());
        EXPECT_GT(editor.ui.codes->rowCount(), 10);
        // No units dialog is queued for code 9, so it is added directly. Code 43 asks for labour
        // units.
        pick(9);
        editor.ui.addButton->click();
        pick(43);
        units({});
        editor.ui.addButton->click();  // the labour-units question cancelled: nothing
        EXPECT_EQ(editor.ui.items->model()->rowCount(), 1);
        units(QStringLiteral("1,5"));
        editor.ui.addButton->click();
        EXPECT_EQ(editor.ui.items->model()->rowCount(), 2);
        // The comma-decimal entry "1,5" is stored as 1.5 in zvit.cnt.
        EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT cnt FROM zvit WHERE fid=43")).toDouble(), 1.5);
        SaveScreen(&editor, QStringLiteral("zvit-edit"));
        // Row 0 holds the code 43 item: after deleting it, the only zvit row left is code 9 with
        // count 1.
        editor.ui.items->selectRow(0);
        editor.ui.deleteButton->click();
        EXPECT_EQ(editor.ui.items->model()->rowCount(), 1);
        editor.ui.exitButton->click();
    });
    // The editor is opened from the visit grid's context menu. The callback queued above runs once
    // it is modal, and the deletions are in the database after it exits.
    OpenContextMenu(kart.ui.visits->ui.itemsGrid->viewport(), {10, 10},
                    [](QMenu* menu) { Choose(menu, QStringLiteral("Редагувати звітну інформацію")); });
    const Rows items = ctx.db.Query(QStringLiteral("SELECT fid, cnt FROM zvit WHERE vid=%1").arg(vid));
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Value(0, "fid").toInt(), 9);
    EXPECT_DOUBLE_EQ(items.Value(0, "cnt").toDouble(), 1);
    EXPECT_EQ(kart.ui.visits->reportItems().Count(), 1);  // the visit page shows them too
}

TEST_F(ReportWindowsTest, DayListWeekAndRemindersPrintFromTheirWindows) {
    // The appointment and the reminder are both on 2 April, the day selected on the calendar
    // below, so the day list and reminder report include them.
    ctx.db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(5,1,1,#4/2/2007#,#4/2/2007#,"
                               "#12/30/1899 9:30:0#)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO nagad(pid,txt,dat,done,uid) VALUES(5,\"Профогляд\",#4/2/2007#,0,1)"));
    windows.main->ui.calendar->setSelectedDate(QDate(2007, 4, 2));
    ASSERT_TRUE(windows.main->ui.printButton->isEnabled());
    windows.main->ui.printButton->click();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].name, "DayPrint");
    EXPECT_TRUE(recorder.shown[0].html.contains("Іваненко Іван"));

    // The week window prints from inside its own modal loop, so printing and closing are queued
    // before OpenModal.
    WhenModal([this] {
        ASSERT_TRUE(windows.week->ui.print->isEnabled());
        windows.week->ui.print->click();
        windows.week->ui.close->click();
    });
    windows.week->OpenModal(QDate(2007, 4, 2));
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[1].name, "Week");
    EXPECT_TRUE(recorder.shown[1].html.contains("Іваненко Іван"));

    WhenModal([this] {
        ASSERT_TRUE(windows.nagad->ui.print->isEnabled());
        windows.nagad->ui.print->click();
        windows.nagad->reject();
    });
    windows.nagad->Open(QDate(2007, 4, 2));
    ASSERT_EQ(recorder.shown.size(), 3);
    EXPECT_EQ(recorder.shown[2].name, "nagadReport");
    EXPECT_TRUE(recorder.shown[2].html.contains("Профогляд"));
}

TEST_F(ReportWindowsTest, PreviewWindowShowsTheReportPages) {
    // With the preview window in use, a report goes to a QPrintPreviewDialog instead of the
    // presenter. That is why nothing is recorded below.
    windows.report->UsePreviewWindow();
    bool previewed = false;
    WhenModal([&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        previewed = true;
        EXPECT_EQ(preview->windowTitle(), "Перегляд перед друком");
        // The short wait gives the preview time to lay out its pages before the screenshot.
        QTest::qWait(50);
        SaveScreen(preview, QStringLiteral("report-preview"));
        preview->reject();
    });
    windows.kart->show();
    windows.kart->patients().Locate(QStringLiteral("pid"), 5);
    windows.kart->ui.cardPrintButton->click();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(recorder.shown.isEmpty());
}

}  // namespace
}  // namespace orvex
