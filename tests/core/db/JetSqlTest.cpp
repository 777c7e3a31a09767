/*
 * Checks the translation of Jet-dialect SQL into SQLite. Dates become day numbers counted from 30
 * December 1899, with the time as a fraction of a day. Texts and names change their quote marks,
 * truth words become 1 and 0, and column types in table definitions gain defaults and collations.
 * TranslateJetSql and JetSql are held to the same table of expected outputs, and both must throw
 * DbError on hash signs that hold no date. The last tests run statements through Database::Exec on
 * the shipped database to show the translated text changes exactly the rows it names.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/JetSql.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// Each pair is Jet input and exact expected output. Worked example: #4/2/2007 18:0:0# is day 39174
// plus 18/24 = 0.75, giving 39174.75. Dates before the epoch come out negative and in parentheses,
// so x-#1/1/1850# becomes x-(-18260) rather than x--18260, which would start a comment. The time
// part counts away from zero there, so 6:00 on the day before gives -1.25, not -0.75.
TEST(JetSqlTest, TranslatesTheDialect) {
    const struct {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        // dates and times
        {"SELECT * FROM vidv WHERE vdate=#4/2/2007#", "SELECT * FROM vidv WHERE vdate=39174"},
        {"(vidv.vdate>=#1/1/2007#) AND (vidv.vdate<#1/1/2008#)",
         "(vidv.vdate>=39083) AND (vidv.vdate<39448)"},
        {"VALUES(#4/2/2007#,#12/30/1899 12:0:0#,5)", "VALUES(39174,0.5,5)"},
        {"#4/2/2007 18:0:0#", "39174.75"},
        {"#12/30/1899 0:0:0#", "0"},
        {"birth>#1/1/1850# AND x-#1/1/1850#", "birth>(-18260) AND x-(-18260)"},
        {"#12/29/1899 6:0:0#", "(-1.25)"},
        {"#4/2/07#", "39174"},  // two-digit years: 00–29 are this century, 30–99 the last
        {"#1/1/29#", "47119"},
        {"#1/1/30#", "10959"},
        {"#12/31/99 0:0:0#", "36525"},
        {"#1/1/0#", "36526"},
        // two marks that the engine would read as the start of a comment
        {"UPDATE vidv SET sum=sum--12.5 WHERE vid=7", "UPDATE vidv SET sum=sum- -12.5 WHERE vid=7"},
        {"SELECT 1---1", "SELECT 1- - -1"},
        {"SELECT [a]--[b], \"c\"--\"d\"", "SELECT \"a\"- -\"b\", 'c'- -'d'"},
        {"SELECT 6/*2*/3", "SELECT 6/ *2*/3"},
        {"SELECT a - -1, \"--\", [x--y]", "SELECT a - -1, '--', \"x--y\""},
        {"ALTER TABLE t ADD COLUMN c int DEFAULT -- 1", "ALTER TABLE t ADD COLUMN c INTEGER DEFAULT - - 1"},
        // texts
        {"WHERE pname=\"Іваненко\"", "WHERE pname='Іваненко'"},
        {"\"O\"\"Brien\"", "'O\"Brien'"},
        {"\"д'Арк\"", "'д''Арк'"},
        {"\"\"", "''"},
        {"'as is'", "'as is'"},
        {"\"#4/2/2007# [pac] True; DROP\"", "'#4/2/2007# [pac] True; DROP'"},
        {"SELECT \"abc", "SELECT \"abc"},  // unclosed: the engine reports it
        // names
        {"[pac].[pname]", "\"pac\".\"pname\""},
        {"([pac].[uid]=[users.uid])", "(\"pac\".\"uid\"=\"users\".\"uid\")"},
        {"Count(vidv.vid) AS [Count-vid]", "Count(vidv.vid) AS \"Count-vid\""},
        {"SELECT * FROM [plan]", "SELECT * FROM \"plan\""},
        {"SELECT `Count-vid`, `a;b`--1 FROM `t`", "SELECT \"Count-vid\", \"a;b\"- -1 FROM \"t\""},
        {"SELECT `a[b`]", "SELECT \"a[b\"]"},
        {"SELECT [a][b], 'a'\"b\"", "SELECT \"a\" \"b\", 'a' 'b'"},  // no longer one name, one text
        // truth values, whole words only
        {"done=True AND perv=FALSE OR x=true", "done=1 AND perv=0 OR x=1"},
        {"SELECT Trueness, [True], \"False\" FROM t", "SELECT Trueness, \"True\", 'False' FROM t"},
        {"VALUES(1,\"txt\",39174,False,2)", "VALUES(1,'txt',39174,0,2)"},
        // qualified columns on the left of SET
        {"UPDATE pac SET pac.uid=5 WHERE pac.pid=3", "UPDATE pac SET uid=5 WHERE pac.pid=3"},
        {"UPDATE napr SET napr.ndid=2 WHERE napr.ndid=1", "UPDATE napr SET ndid=2 WHERE napr.ndid=1"},
        {"UPDATE [pac] SET [pac].[photo]=null, pac.uid = pac.uid+1 WHERE [pac].[pid]=1",
         "UPDATE \"pac\" SET \"photo\"=null, uid = pac.uid+1 WHERE \"pac\".\"pid\"=1"},
        {"UPDATE photos SET dat=#4/2/2007#, descript=\"a, b.c=d\" WHERE photoid=3",
         "UPDATE photos SET dat=39174, descript='a, b.c=d' WHERE photoid=3"},
        {"UPDATE opt SET cn=cn+1", "UPDATE opt SET cn=cn+1"},
        {"SELECT a.b FROM t WHERE a.b=1", "SELECT a.b FROM t WHERE a.b=1"},
        // the time parameter
        {"SELECT napr.nid FROM napr WHERE ond=#4/2/2007# AND ont=:tim",
         "SELECT napr.nid FROM napr WHERE ond=39174 AND ont=:tim"},
        // table definitions
        {"ALTER TABLE users ADD COLUMN medit bit NOT NULL;",
         "ALTER TABLE users ADD COLUMN medit BIT NOT NULL DEFAULT 0;"},
        {"ALTER TABLE users ADD COLUMN pvis bit NOT NULL DEFAULT True;",
         "ALTER TABLE users ADD COLUMN pvis BIT NOT NULL DEFAULT 1;"},
        {"ALTER TABLE pac ADD COLUMN posada VARCHAR(70);",
         "ALTER TABLE pac ADD COLUMN posada VARCHAR(70) COLLATE NOCASE;"},
        {"ALTER TABLE pac ADD COLUMN note text NOT NULL",
         "ALTER TABLE pac ADD COLUMN note TEXT COLLATE NOCASE NOT NULL DEFAULT ''"},
        {"CREATE TABLE plan (plid counter PRIMARY KEY,dat DATETIME NOT NULL,pid integer NOT NULL,typ "
         "VARCHAR(20),"
         "ptext VARCHAR(200));",
         "CREATE TABLE plan (plid INTEGER PRIMARY KEY AUTOINCREMENT,dat DATETIME NOT NULL,pid INTEGER NOT "
         "NULL,"
         "typ VARCHAR(20) COLLATE NOCASE,ptext VARCHAR(200) COLLATE NOCASE);"},
        {"CREATE TABLE t (bit bit, text memo, sum currency)",
         "CREATE TABLE t (bit BIT, text TEXT COLLATE NOCASE, sum CURRENCY)"},
        {"CREATE INDEX pidindex ON plan (pid);", "CREATE INDEX pidindex ON plan (pid);"},
        {"SELECT counter, bit FROM t", "SELECT counter, bit FROM t"},
    };
    for (const auto& c : cases) {
        // JetSql is checked beside TranslateJetSql so that whatever it adds on top, such as the
        // cache exercised further down, never changes the text; the Jet input is streamed so a
        // failure names its case.
        EXPECT_EQ(TranslateJetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
        EXPECT_EQ(JetSql(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
    }
}

// Between hash signs stands a date or nothing: the engine would read "#x" as a parameter and what
// follows as SQL, so "#x--#" would comment out the end of the statement.
TEST(JetSqlTest, RefusesHashSignsThatHoldNoDate) {
    // Each statement must be refused as a whole. The cases are an unclosed mark, a lone #, ## or #
    // # with no date, an impossible day, month or hour, a dash-separated date, two AM/PM marks,
    // and a time glued to the date.
    const char* const cases[] = {
        "UPDATE vidv SET sum=0 WHERE vdate=#x--# AND vid=7",
        "SELECT * FROM vidv WHERE vdate=#2/30/2007#",  // no such day
        "SELECT * FROM vidv WHERE vdate=#13/1/2007#",
        "SELECT * FROM vidv WHERE vtime=#25:0:0#",
        "SELECT * FROM vidv WHERE vdate=#4/2/2007",  // unclosed
        "SELECT #",
        "SELECT ##",
        "SELECT # #",
        "SELECT #4/2/2007 12:0:0 AM PM#",
        "SELECT #4-2-2007#",
        "SELECT #4/2/06:0 PM#",  // no blank between the date and the time
        "SELECT #4/2/200718:0:0#",
        "DELETE FROM pac WHERE pid=1 #",
    };
    for (const char* jet : cases) {
        const QString statement = QString::fromUtf8(jet);
        // JetSql's error must quote the whole statement, so the failing text can be found from the
        // message alone; TranslateJetSql only has to throw.
        try {
            JetSql(statement);
            ADD_FAILURE() << "no error for " << jet;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(statement)) << e.text().toStdString();
        }
        EXPECT_THROW(TranslateJetSql(statement), DbError) << jet;
    }
}

// A time spliced as a literal must equal the same time bound as a value, to the last bit.
TEST(JetSqlTest, TimeLiteralsEqualBoundTimes) {
    // Runs through all 1440 minutes of a day, first on the epoch day and then on a real date.
    // ASSERT_EQ on doubles means the spliced literal and TimeNumber or DateTimeNumber must produce
    // the identical value. Otherwise a row written with a literal time would miss a lookup that
    // binds the same time as a parameter.
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const QTime time(minute / 60, minute % 60);
        const QString literal = QStringLiteral("#12/30/1899 %1:%2:0#").arg(time.hour()).arg(time.minute());
        ASSERT_EQ(JetSql(literal).toDouble(), TimeNumber(time)) << literal.toStdString();
        const QString dated = QStringLiteral("#4/2/2007 %1:%2:0#").arg(time.hour()).arg(time.minute());
        ASSERT_EQ(JetSql(dated).toDouble(), DateTimeNumber({2007, 4, 2}, time)) << dated.toStdString();
    }
}

TEST(JetSqlTest, CacheStaysCorrectPastItsBound) {
    // Ten thousand distinct statements, each with its own pid, so any bounded cache behind JetSql
    // has to drop entries. Every result must still be the translation of its own text, never a
    // stale neighbour.
    for (int i = 0; i < 10000; ++i) {
        const QString jet = QStringLiteral("SELECT * FROM pac WHERE pid=%1 AND selo=True").arg(i);
        ASSERT_EQ(JetSql(jet), QStringLiteral("SELECT * FROM pac WHERE pid=%1 AND selo=1").arg(i));
    }
}

// The same faults on the shipped database: what the engine is given changes exactly the rows the
// statement names.
class JetSqlDatabaseTest : public test::ProgramFolderTest {
protected:
    // Opens the shipped database in the test's program folder and adds visits 1 to 3 through Exec,
    // which takes the Jet dialect. All three have sum 100 on the same date, so Sums shows exactly
    // which rows a statement touched.
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        db.Open(Path("data/data.base"));
        for (int vid = 1; vid <= 3; ++vid)
            db.Exec(
                QStringLiteral("INSERT INTO vidv(vid,pid,vdate,sum) VALUES(%1,1,#4/2/2007#,100)").arg(vid));
    }
    // Reads sum straight from the table in vid order, so list positions 0, 1 and 2 are visits 1, 2
    // and 3.
    QList<double> Sums() {
        const Rows rows = db.Query("SELECT sum FROM vidv ORDER BY vid");
        QList<double> sums;
        for (int i = 0; i < rows.Count(); ++i) sums << rows.Value(i, "sum").toDouble();
        return sums;
    }
    Database db;
};

TEST_F(JetSqlDatabaseTest, DoubleMinusSubtractsInsteadOfCommentingOutTheCondition) {
    // Translated to sum- -12.5, this adds 12.5 to visit 2 only, and Exec reports one row.
    // Untranslated, the engine would take "--12.5 WHERE vid=2" as a comment and the UPDATE would
    // reach all three visits.
    EXPECT_EQ(db.Exec("UPDATE vidv SET sum=sum--12.5 WHERE vid=2"), 1);
    EXPECT_EQ(Sums(), (QList<double>{100, 112.5, 100}));
}

TEST_F(JetSqlDatabaseTest, StatementWithAHashThatIsNoDateIsRefusedAndChangesNothing) {
    // Both statements are refused before anything runs: the first holds no date between its marks,
    // and the second never closes its date. The unchanged sums afterwards show neither reached the
    // table.
    EXPECT_THROW(db.Exec("UPDATE vidv SET sum=0 WHERE vdate=#x--# AND vid=2"), DbError);
    EXPECT_THROW(db.Exec("UPDATE vidv SET sum=0 WHERE vid=2 OR vdate=#4/2/2007"), DbError);
    EXPECT_EQ(Sums(), (QList<double>{100, 100, 100}));
}

}  // namespace
}  // namespace orvex
