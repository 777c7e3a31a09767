/*
 * Checks the SQL text built for visits and their report items, then runs those statements against
 * the program's database file. The pure cases pin exact strings: the visit listing, the
 * report-item listing, visit insertion with its date and time literals, and the per-entry
 * statements whose count is a factor times the number of teeth. The database cases use a
 * program-folder fixture. They add visits for patient 3 and write report items both directly and
 * through ReportItemQueue. They then delete a visit to show that its items go with it while
 * another visit's items stay.
 */
#include <gtest/gtest.h>

#include "core/db/Database.h"
#include "patients/Visits.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

TEST(VisitsTest, Statements) {
    // VisitsSql lists a patient's visits oldest first by date, with vid breaking ties between
    // visits on the same day.
    EXPECT_EQ(VisitsSql(12), "SELECT * FROM vidv WHERE pid=12 ORDER BY vidv.vdate, vidv.vid");
    EXPECT_EQ(ReportItemsSql(7),
              "SELECT [zvit].[zid], [f39].[name], [zvit].[cnt] FROM [f39], [zvit] WHERE ([zvit].[vid]=7) AND "
              "([f39].[id]=[zvit].[fid]) ORDER BY zid DESC;");
    const QDateTime now(QDate(2007, 4, 2), QTime(9, 5, 31));
    // Date and time are written as month/day/year literals. The time keeps only hours and minutes
    // on the 12/30/1899 base date, so 9:05:31 becomes 9:5:0, with no zero padding.
    EXPECT_EQ(AddVisitSql(now, 3, true),
              "INSERT INTO vidv(vdate,vtime,pid,perv) VALUES(#4/2/2007#,#12/30/1899 9:5:0#,3,true);");
    EXPECT_EQ(AddVisitSql(now, 3, false),
              "INSERT INTO vidv(vdate,vtime,pid,perv) VALUES(#4/2/2007#,#12/30/1899 9:5:0#,3,false);");
}

TEST(VisitsTest, CaptionsAndAppending) {
    EXPECT_EQ(VisitTabCaption(QDate(2024, 3, 5)), "5 березня");
    EXPECT_EQ(VisitTabCaption(QDate(2024, 12, 31)), "31 грудня");
    EXPECT_EQ(VisitCounterText(2, 5), "Відвідування : 2 з 5");
    EXPECT_EQ(VisitCounterText(0, 0), "Відвідування : 0 з 0");
    EXPECT_EQ(AppendText("", "біль"), "біль");
    EXPECT_EQ(AppendText("Скарги", ""), "Скарги");
    EXPECT_EQ(AppendText("Скарги", "біль"), "Скарги біль");
}

// Each case gives the entries typed for one visit, the number of teeth chosen and the fid:cnt
// pairs expected. For example, "2x15" with 3 teeth is fid 15 with count 2×3=6, and "1,5x51" reads
// the comma as a decimal point, giving 1.5×3=4.5. A bare "16" has factor 1, so 3, and "0" yields
// no statement.
TEST(VisitsTest, ReportItemsCountFactorTimesTeeth) {
    const struct {
        QStringList entries;
        int teeth;
        QStringList counts;  // "fid:cnt" of each statement
    } cases[] = {
        {{"2x15", "16"}, 3, {"15:6", "16:3"}},
        {{"1,5x51"}, 3, {"51:4.5"}},
        {{"1,5x51"}, 0, {"51:1.5"}},  // no tooth chosen counts once
        {{"0"}, 4, {}},
        {{"", " 17 "}, 1, {"17:1"}},
        {{"0,1x9"}, 3, {"9:0.3"}},
        // Damaged entries are skipped rather than spliced into a statement.
        {{"x15", "ax15", "15); DELETE FROM pac;--", "2x", "infx5", "3x4"}, 1, {"4:3"}},
    };
    for (const auto& c : cases) {
        QStringList counts;
        for (const QString& sql : ReportItemStatements(42, c.entries, c.teeth)) {
            const QString prefix = QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(42,");
            ASSERT_TRUE(sql.startsWith(prefix) && sql.endsWith(");")) << sql.toStdString();
            // Strips the fixed prefix and the closing ");" and turns the separating comma into a
            // colon, so "...VALUES(42,15,6);" becomes "15:6". A decimal count keeps its point, as
            // in "51:4.5".
            counts << sql.mid(prefix.size(), sql.size() - prefix.size() - 2).replace(u',', u':');
        }
        EXPECT_EQ(counts, c.counts) << c.entries.join(u'|').toStdString();
    }
}

class VisitsDbTest : public test::ProgramFolderTest {};

TEST_F(VisitsDbTest, StatementsRunOnTheDatabase) {
    Database db;
    db.Open(Path("data/data.base"));
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 30));
    // Exec returns the number of rows changed, 1 for each insert. The second visit is dated a day
    // earlier with perv false, so VisitsSql, ordered by vdate then vid, lists it first even though
    // it was added last.
    EXPECT_EQ(db.Exec(AddVisitSql(now, 3, true)), 1);
    EXPECT_EQ(db.Exec(AddVisitSql(now.addDays(-1), 3, false)), 1);
    const Rows visits = db.Query(VisitsSql(3));
    ASSERT_EQ(visits.Count(), 2);
    EXPECT_EQ(visits.Value(0, "perv").toInt(), 0);  // oldest first
    EXPECT_EQ(visits.Value(1, "perv").toInt(), 1);
    const int vid = visits.Value(1, "vid").toInt();
    // With 3 teeth, "1,5x15" gives fid 15 a count of 4.5 and "16" gives fid 16 a count of 3.
    // ReportItemsSql orders by zid descending, so the fid 16 row, inserted last, comes first.
    for (const QString& sql : ReportItemStatements(vid, {"1,5x15", "16"}, 3)) db.Exec(sql);
    const Rows items = db.Query(ReportItemsSql(vid));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Value(0, "cnt").toDouble(), 3.0);  // newest first
    EXPECT_EQ(items.Value(1, "cnt").toDouble(), 4.5);
    // The name comes from the f39 row joined on fid, so a non-empty value shows the join found it.
    EXPECT_FALSE(items.Value(1, "name").toString().isEmpty());
}

TEST_F(VisitsDbTest, VisitsAndTheirReportItemsAreAddedAndDeletedTogether) {
    Database db;
    db.Open(Path("data/data.base"));
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 30));
    EXPECT_FALSE(HasVisits(db, 3));
    ASSERT_EQ(AddVisit(db, 3, now), 1);
    ASSERT_EQ(AddVisit(db, 3, now.addSecs(60)), 1);
    EXPECT_TRUE(HasVisits(db, 3));
    const Rows visits = db.Query(VisitsSql(3));
    // Both visits fall on the same date a minute apart, so vid decides the order. AddVisit marks
    // perv only when the patient had no visit before.
    EXPECT_EQ(visits.Value(0, "perv").toInt(), 1) << "only the first visit is the first";
    EXPECT_EQ(visits.Value(1, "perv").toInt(), 0);
    const int first = visits.Value(0, "vid").toInt();
    const int second = visits.Value(1, "vid").toInt();

    // The queue keeps going past an item the database refuses and says how many failed.
    db.ExecNative(
        QStringLiteral("CREATE TRIGGER zvit_refused BEFORE INSERT ON zvit WHEN new.fid=999 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Adding entries expands them into one item each: "2x15", "999" and "16" with one tooth make
    // three, and the item added directly makes four. Write returns how many failed; only the fid
    // 999 item is refused by the trigger, and the queue is emptied either way.
    ReportItemQueue queue;
    queue.Add(first, {"2x15", "999", "16"}, 1);
    queue.Add({second, 15, 1});
    EXPECT_EQ(queue.Items().size(), 4);
    EXPECT_EQ(queue.Write(db), 1);
    EXPECT_TRUE(queue.IsEmpty());
    // Of the first visit's three items, the two the trigger let through were stored.
    EXPECT_EQ(db.Query(ReportItemsSql(first)).Count(), 2);

    EXPECT_EQ(DeleteVisit(db, first), 1);
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM zvit WHERE vid=") + QString::number(first))
                  .Value(0, 0)
                  .toInt(),
              0)
        << "a deleted visit's report items go with it";
    EXPECT_EQ(db.Query(ReportItemsSql(second)).Count(), 1) << "another visit's stay";
    // A second delete of the same vid finds nothing and returns 0.
    EXPECT_EQ(DeleteVisit(db, first), 0);
}

}  // namespace
}  // namespace orvex
