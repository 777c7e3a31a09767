/*
 * Prints every report from a surgery set up once per test in SetUp. The setup covers practice
 * settings, three visits with report items, three payments, two appointments and one reminder.
 * Each test calls a ReportSet Print method; the fixture's presenter collects the rendered report,
 * and Shown takes that single preview, checks its name, saves it as PDF and returns its HTML. The
 * tests check for expected texts. A missing layout, an unknown report or a failing query must
 * throw and leave no preview. File destinations write files in place of previews.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ReportsFixture.h"
#include "core/PracticeSettings.h"
#include "patients/Formula.h"
#include "reports/ReportQueries.h"
#include "reports/ReportSet.h"
#include "scheduling/DayGrid.h"
#include "scheduling/Reminders.h"
#include "scheduling/WeekGrid.h"

namespace orvex {
namespace {

// Every report made from the fixture's surgery; each is also saved as PDF (and looked at by eye in
// <build>/screens/reports).
class ReportPrintTest : public test::ReportsTest {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it provides db and the report folders the rest of
        // the setup writes into.
        ReportsTest::SetUp();
        // Settings are read, changed and written back, so only the clinic name and code change.
        // The code "01234567" later fills the card's seven code boxes.
        PracticeSettings practice = PracticeSettings::Read();
        practice.zaklad = QStringLiteral("Стоматологічна клініка \"Усмішка\"");
        practice.zkpo = QStringLiteral("01234567");
        practice.Write();
        const qint64 v0 = Visit(1, QDate(2007, 3, 12), "10:00", "Карієс 36", "Пломба 36 (Filtek)", 300,
                                "Біль від холодного");
        const qint64 v1 = Visit(1, Day(), "9:05", "Пульпіт 46", "Ендодонтичне лікування 46", 450, "Нічний біль",
                                "46 — глибока каріозна порожнина");
        const qint64 v2 = Visit(2, Day(), "11:40", "Карієс 21", "Пломба 21", 250);
        Item(v0, 9);
        Item(v1, 7);
        // Code 51 carries labour units: 2.5 here appears as "2,5" in the journal.
        Item(v1, 51, 2.5);
        Item(v2, 43);
        // Patient 1 pays 600 with a discount of 50, then 100. Patient 2 pays 250. The April total
        // is therefore 950 and the discount total 50.
        Payment(1, 600, 50, QDate(2007, 4, 2));
        Payment(1, 100, 0, QDate(2007, 4, 9));
        Payment(2, 250, 0, QDate(2007, 4, 2));
        db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(1,1,1,%1,%1,%2)")
                    .arg(SqlDate(Day()), SqlTime(QTime(9, 30))));
        db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(2,1,2,%1,%1,%2)")
                    .arg(SqlDate(Day()), SqlTime(QTime(11, 40))));
        db.Exec(QString::fromUtf8(
                    "INSERT INTO nagad(pid,txt,dat,done,uid) VALUES(1,\"Профогляд через пів року\",%1,0,1)")
                    .arg(SqlDate(Day())));
    }

    // The HTML of the one report shown, saved as PDF under its name for a look.
    QString Shown(const QString& name) {
        // Exactly one report must be pending. takeFirst removes it, so the next Shown sees only
        // the next report printed.
        EXPECT_EQ(presenter.previews.size(), 1);
        // On no preview, the failed expectation above is already recorded and an empty string is
        // returned, so the text checks that follow fail without crashing.
        if (presenter.previews.isEmpty()) return {};
        const RenderedReport r = presenter.previews.takeFirst();
        EXPECT_EQ(r.name, name);
        const QString folder = QStringLiteral(ORVEX_REPORT_DIR);
        QDir().mkpath(folder);
        WriteReportPdf(r.html, folder + u'/' + name + QStringLiteral(".pdf"));
        return r.html;
    }

    static void ExpectTexts(const QString& html, const QStringList& texts) {
        for (const QString& t : texts) EXPECT_TRUE(html.contains(t)) << t.toStdString();
    }

    ReportSet reports{db};
    // nullopt as the doctor means all doctors, April 2007 inclusive.
    ReportRequest april{QStringLiteral("Усі лікарі"), std::nullopt, QDate(2007, 4, 1), QDate(2007, 4, 30)};
};

TEST_F(ReportPrintTest, DayListAndWeekAndReminders) {
    reports.PrintDayList(DayGridRows(db, Day()), 1, QStringLiteral("Коваленко Олег"), Day());
    // Doctor 1 is chosen, so doctor 2's patient comes indented. ">07<" and ">22<" are the first
    // and last hours of the grid.
    ExpectTexts(Shown("DayPrint"), {"Пацієнти, назначені на 2 квітня 2007р.", "Лікар: Коваленко Олег",
                                    "Іваненко Іван", "         Петренко Ольга", ">07<", ">22<"});

    QStringList headings;
    // Seven headings from the week's start. The expected texts run from 02.04.07 to 08.04.07.
    for (int d = 0; d < 7; ++d) headings << WeekDateHeading(WeekStart(Day()).addDays(d));
    reports.PrintWeek(WeekGridRows(db, Day()), kAllDoctors, QStringLiteral("Усі лікарі"), headings,
                      QDateTime(QDate(2007, 4, 1), QTime(18, 5)));
    ExpectTexts(Shown("Week"), {"Тижневий графік", "Понеділок", "02.04.07", "08.04.07", "09:30", "Петренко Ольга",
                                "1 квітня 2007р. 18:05:00"});

    reports.PrintReminders(db.Query(ReminderListSql(Day(), ReminderPeriod::Day, std::nullopt, true)),
                           QStringLiteral("Усі лікарі"), Day(), QDate(2007, 4, 1));
    ExpectTexts(Shown("nagadReport"), {"Нагадування на 2 квітня 2007р.", "Профогляд через пів року", "067 123 45 67",
                                       "Коваленко Олег", "Дата друку: 1 квітня 2007р."});
}

TEST_F(ReportPrintTest, PaymentsOfThePatient) {
    reports.PrintPayList(db.Query(QStringLiteral("SELECT payments.payid, payments.pid, payments.pcnt, "
                                                 "payments.znyzhka, payments.pdat FROM payments WHERE "
                                                 "payments.pid=1 ORDER BY pdat DESC")),
                         QStringLiteral("Іваненко Іван"), QDate(2007, 4, 10));
    const QString html = Shown("PayList");
    ExpectTexts(html, {"Іваненко Іван", "09.04.2007", "600,00", "50,00", "700,00 грн.", "10 квітня 2007р."});
    // The query orders payments newest first, and the printed list keeps that order. The 700,00
    // total is 600 plus 100.
    EXPECT_LT(html.indexOf("09.04.2007"), html.indexOf("02.04.2007"));  // newest first
}

TEST_F(ReportPrintTest, CardSheetAndHistory) {
    reports.PrintCard(1);
    const QString card = Shown("Card");
    // The code boxes show the first seven digits of "01234567", the clinic code written in SetUp.
    ExpectTexts(card, {"МЕДИЧНА КАРТА СТОМАТОЛОГІЧНОГО ХВОРОГО № 1", "2007 рік", "Іваненко Іван", "чоловіча",
                       "03.05.1980", "| 0 | 1 | 2 | 3 | 4 | 5 | 6 |", "Стоматологічна клініка", "12.03.07",
                       "Зуби інтактні"});

    reports.PrintCardSheet(1, QDate(2007, 5, 2));
    // The sheet is printed on 2007-05-02, the day before the 27th birthday, so the age reads 26.
    ExpectTexts(Shown("CardA"), {"КАРТА ПАЦІЄНТА № 1", "Іваненко Іван", "(вік: 26)", "Ч", "Пломба 36 (Filtek)",
                                 "450,00", "Пломбування 36", "Коваленко Олег"});

    reports.PrintHistory(1, {HistoryChoice::All, Day(), false, true});
    const QString all = Shown("Card2");
    ExpectTexts(all, {"ЩОДЕННИК ЛІКАРЯ", "12.03.2007", "02.04.2007", "Біль від холодного", "Нічний біль",
                      "46 — глибока каріозна порожнина", "Пульпіт 46"});
    // With All and no add-on, nothing is whitened.
    EXPECT_FALSE(all.contains("#ffffff"));

    // Add-on from the second visit: the first keeps its place in white, as does the sheet's frame.
    reports.PrintHistory(1, {HistoryChoice::From, Day(), true, true});
    const QString addOn = Shown("Card2");
    const qsizetype first = addOn.indexOf("Біль від холодного");
    ASSERT_GT(first, 0);
    // The colour set last before the first visit's text is white, not black.
    EXPECT_TRUE(addOn.lastIndexOf("#ffffff", first) > addOn.lastIndexOf("#000000", first));
    EXPECT_TRUE(addOn.contains("color: #ffffff;\">ЩОДЕННИК ЛІКАРЯ"));
    // The second alternative alone accepts any text containing the phrase, so this line only
    // proves the later visit is printed.
    EXPECT_TRUE(addOn.contains("color: #000000;\">Нічний біль") || addOn.contains("Нічний біль"));

    // Without add-on, "after the date" leaves the earlier visits out altogether.
    reports.PrintHistory(1, {HistoryChoice::After, QDate(2007, 3, 12), false, true});
    const QString after = Shown("Card2");
    EXPECT_FALSE(after.contains("Біль від холодного"));
    EXPECT_TRUE(after.contains("Нічний біль"));
}

// The printed card explains the codes its formula shows: its legend is the chart's own status table
// (a missing tooth is "A" on the chart and in the legend, a filling "Pl").
TEST_F(ReportPrintTest, TheCardsLegendIsTheChartsStatusTable) {
    // The formula string sets three teeth to be shown with their codes.
    db.Exec(QStringLiteral("UPDATE pac SET formula=\"aMbOcG\" WHERE pid=1"));  // 18 missing, 17 filled, 16 caries
    reports.PrintCard(1);
    const QString card = Shown("Card");
    ExpectTexts(card, {"<b>A</b>", "<b>Pl</b>", "<b>C</b>", "відсутній — A", "пломба — Pl", "карієс — C"});
    // Each status of the chart appears in the legend as its lowercase name, a dash and its code.
    for (const ToothStatus& status : ToothStatuses())
        EXPECT_TRUE(card.contains(status.name.toLower() + QStringLiteral(" — ") + status.code)) << status.code.toStdString();
    // Codes other than the chart's own must not appear in the legend.
    EXPECT_FALSE(card.contains(QStringLiteral("відсутній — 0")));
    EXPECT_FALSE(card.contains(QStringLiteral("пломбований — П")));
}

TEST_F(ReportPrintTest, FinancialReportsOfThePeriod) {
    reports.PrintFinancial(april);
    ExpectTexts(Shown("Fin"), {"ФІНАНСОВИЙ ЗВІТ", "з 1 квітня 2007р. по 30 квітня 2007р.", "Іваненко Іван",
                               "Петренко Ольга", "950,00 грн.", "50,00 грн."});

    // Only doctor 2's patient remains, with the single payment of 250.
    reports.PrintFinancial({QStringLiteral("Бондар Ірина"), 2, april.start, april.end});
    const QString one = Shown("Fin");
    EXPECT_FALSE(one.contains("Іваненко Іван"));
    ExpectTexts(one, {"Лікар: Бондар Ірина", "250,00 грн."});

    reports.PrintCommonFinancial(april);
    // The summary lists each doctor with their own sums: 700,00 is patient 1's two payments, and
    // 250,00 is Бондар Ірина's.
    ExpectTexts(Shown("ConnonFin"), {"УЗАГАЛЬНЕНИЙ ФІНАНСОВИЙ ЗВІТ", "Коваленко Олег", "450,00", "700,00",
                                     "Бондар Ірина", "250,00"});
}

TEST_F(ReportPrintTest, DailyTreatmentAndJournal) {
    reports.PrintDailyTreatment({QStringLiteral("Усі лікарі"), std::nullopt, Day(), Day()});
    ExpectTexts(Shown("LikReport"), {"ЗВІТ ПРО ЛІКУВАННЯ ЗА 2 квітня 2007р.", "Ендодонтичне лікування 46", ">09:05<",
                                     "Пломба 21", "Бондар Ірина"});

    // Doctor 1 only, so doctor 2's patient must not appear.
    reports.PrintForm037({QStringLiteral("Коваленко Олег"), 1, Day(), Day()}, QDate(2007, 5, 2));
    const QString journal = Shown("form37");
    ExpectTexts(journal, {"Форма № 037/о", "| 0 | 1 | 2 | 3 | 4 | 5 | 6 |", "Лікар: Коваленко Олег",
                          "Іваненко Іван", "09:05", "2,5"});
    EXPECT_FALSE(journal.contains("Петренко Ольга"));

    reports.PrintForm037({QStringLiteral("Усі лікарі"), std::nullopt, Day(), Day()}, QDate(2007, 5, 2));
    const QString all = Shown("form37");
    EXPECT_FALSE(all.contains("Лікар: Усі лікарі"));  // "Doc" only when one doctor is chosen
    ExpectTexts(all, {"Петренко Ольга", "сан."});
}

TEST_F(ReportPrintTest, MissingLayoutOrUnknownReportIsNamedAndNothingShown) {
    // Without its layout file, the financial report must fail before anything is shown.
    QFile::remove(Path("config/reports/Fin.html"));
    try {
        reports.PrintFinancial(april);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        // The error text quotes the report's name.
        EXPECT_TRUE(e.text().contains("\"Fin\"")) << e.text().toStdString();
    }
    EXPECT_TRUE(presenter.previews.isEmpty());
    // After the failure the engine is left closed. Selecting an unknown report also throws
    // ReportError.
    EXPECT_FALSE(reports.engine().IsOpen());
    EXPECT_THROW(reports.engine().SelectReport("NoSuchReport"), ReportError);
}

TEST_F(ReportPrintTest, FailingQueryProducesNothing) {
    // Dropping payments makes the query behind both financial reports fail. DbError passes through
    // unchanged, and no preview is produced.
    db.Exec(QStringLiteral("DROP TABLE payments"));
    EXPECT_THROW(reports.PrintFinancial(april), DbError);
    EXPECT_THROW(reports.PrintCommonFinancial(april), DbError);
    EXPECT_TRUE(presenter.previews.isEmpty());
}

TEST_F(ReportPrintTest, FileOutputAsPdfHtmlAndOdf) {
    const QString folder = Path("out/");
    QDir().mkpath(folder);
    struct Case {
        ReportDestination destination;
        const char* file;
        QByteArray start;
    } const cases[] = {
        {ReportDestination::Pdf, "fin.pdf", "%PDF"},
        {ReportDestination::Html, "fin.html", "<!DOCTYPE html>"},
        {ReportDestination::Odf, "fin.odt", "PK"},
    };
    for (const Case& c : cases) {
        // The destination is changed before each print, so the report goes to that file and not to
        // a preview.
        reports.engine().SetDestination(c.destination, folder + QString::fromLatin1(c.file));
        reports.PrintFinancial(april);
        const QByteArray bytes = test::ReadFile(folder + QString::fromLatin1(c.file));
        // Each file starts with its format's signature: "%PDF", an HTML doctype, or "PK" for the
        // zipped ODF document.
        EXPECT_TRUE(bytes.startsWith(c.start)) << c.file;
        if (c.destination == ReportDestination::Html) {
            EXPECT_TRUE(QString::fromUtf8(bytes).contains("Іваненко Іван"));
        }
    }
    // None of the file destinations produce a preview.
    EXPECT_TRUE(presenter.previews.isEmpty());
}

}  // namespace
}  // namespace orvex
