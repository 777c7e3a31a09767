/*
 * Runs the same statements on the embedded file and on a server database and expects the same
 * rows, so the differences between engines stay hidden. The parameterised suite covers Ukrainian
 * ordering and case-insensitive comparison, the apostrophe's forms, literal LIKE patterns, quoting
 * of typed text, the shipped schema and rows, value and key read-back, and the rejection of two
 * statements in one. ServerTest then opens PostgreSQL only, to check per-connection settings,
 * refusal of foreign databases and failed logins, missing collations, table creation on an empty
 * database, and several workstations opening a new database at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex {
namespace {

// Reads one column of every row as strings, so a result can be compared to a QStringList, numbers
// included.
QStringList Column(const Rows& rows, int column = 0) {
    QStringList values;
    for (int r = 0; r < rows.Count(); ++r) values << rows.Value(r, column).toString();
    return values;
}

// What differs between the engines must not show: the same statements on the embedded file and on a
// server database give the same rows.
class EnginesTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Every test below relies on db being open on the engine given by GetParam(), with the
        // server kept alive by the server member.
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
    }
    // Gives pids 1, 2, 3… in list order, so the tests refer to each name by its position plus one.
    void AddPatients(const QStringList& names) {
        int pid = 0;
        for (const QString& name : names)
            db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(" + QString::number(++pid) + "," + SqlText(name) +
                    ",1,0)");
    }
    test::EngineDatabase server;
    Database db;
};

TEST_P(EnginesTest, OrdersInUkrainianAndComparesLettersOfAnyCase) {
    AddPatients({"ярема", "Гора", "ґава", "Єва", "Ейб", "їжак", "Іван", "Ива", "абрам", "Zoe", "adam", "ЯРЕМА"});
    // The expected order follows the Ukrainian alphabet (Г before Ґ, Е before Є, И before І before
    // Ї), ignores case, and puts Cyrillic before Latin; ярема (pid 1) and ЯРЕМА (pid 12) tie, so
    // pid decides.
    EXPECT_EQ(Column(db.Query("SELECT pname FROM pac ORDER BY pname, pid")),
              QStringList({"абрам", "Гора", "ґава", "Ейб", "Єва", "Ива", "Іван", "їжак", "ярема", "ЯРЕМА", "adam",
                           "Zoe"}));
    // Equality ignores case: the upper-case literal matches both ярема (1) and ЯРЕМА (12).
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname=\"ЯРЕМА\" ORDER BY pid")), QStringList({"1", "12"}));
    EXPECT_EQ(Column(db.Query("SELECT count(*) FROM pac WHERE pname=\"Ґава\"")), QStringList({"1"}));
    // Twelve names give eleven distinct values because ярема and ЯРЕМА count as one.
    EXPECT_EQ(db.Query("SELECT DISTINCT pname FROM pac").Count(), 11);
    const Rows groups = db.Query("SELECT pname, count(*) FROM pac GROUP BY pname HAVING count(*)>1");
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.Value(0, 0).toString().toLower(), "ярема");
    EXPECT_EQ(groups.Value(0, 1).toInt(), 2);
    // LIKE ignores case as well: ЖА finds only їжак, pid 6.
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname LIKE \"%ЖА%\"")), QStringList({"6"}));
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname LIKE \"Ґ_ва\"")), QStringList({"3"}));
    // The Latin a in adam is not the Cyrillic а, so adam (11) joins Ейб (5) and Zoe (10) as names
    // without it.
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname NOT LIKE \"%а%\" ORDER BY pid")),
              QStringList({"5", "10", "11"}));
}

// The apostrophe's four forms are one letter in ordering, DISTINCT and GROUP BY too: a name typed
// with ’ and the same typed with ' sort together and group as one.
TEST_P(EnginesTest, OrdersAndGroupsTheApostrophesFormsAsOne) {
    // Pids 1, 3, 4, 6 and 8 are д+apostrophe+арк in the four forms and in two cases; 2, 5 and 7
    // are other names.
    AddPatients({"д'Арк", "Дана", "д’Арк", "дʼАрк", "Дьяк", "д`Арк", "дАрк", "Д’АРК"});
    // Maps ’, ʼ and ` to ' so that, whichever form the engine returns for a group, the comparison
    // is the same.
    auto plain = [](QStringList names) {
        for (QString& name : names) name.replace(QChar(0x2019), u'\'').replace(QChar(0x02BC), u'\'').replace(u'`', u'\'');
        return names;
    };
    // The five apostrophe names sort as one value, ahead of Дана, дАрк and Дьяк, with ties broken
    // by pid.
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac ORDER BY pname, pid")),
              QStringList({"1", "3", "4", "6", "8", "2", "7", "5"}));
    // DESC on the bracketed column reverses the whole order, the pid tiebreak included.
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac ORDER BY [pac].[pname] DESC, pid DESC")),
              QStringList({"5", "7", "2", "8", "6", "4", "3", "1"}));
    const Rows distinct = db.Query("SELECT DISTINCT pname FROM pac ORDER BY pname");
    EXPECT_EQ(plain(Column(distinct)).join(u'|').toLower(), "д'арк|дана|дарк|дьяк");
    const Rows groups = db.Query("SELECT pname, count(*) AS n FROM pac GROUP BY pname ORDER BY pname");
    EXPECT_EQ(plain(Column(groups)).join(u'|').toLower(), "д'арк|дана|дарк|дьяк");
    // The first group holds all five apostrophe spellings; the other three names are alone.
    EXPECT_EQ(Column(groups, 1), QStringList({"5", "1", "1", "1"}));

    db.Exec("INSERT INTO plan(plid,dat,pid,typ) VALUES(1,#01/02/2026#,1,\"Зуб'є\")");
    db.Exec("INSERT INTO plan(plid,dat,pid,typ) VALUES(2,#01/02/2026#,1,\"Зуб’є\")");
    db.Exec("INSERT INTO plan(plid,dat,pid,typ) VALUES(3,#01/02/2026#,1,\"Ясна\")");
    // The two typ values differ only in the apostrophe's form, so DISTINCT returns one of them.
    EXPECT_EQ(plain(Column(db.Query("SELECT DISTINCT [plan].[typ] FROM [plan] ORDER BY [typ]"))),
              QStringList({"Зуб'є", "Ясна"}));
}

// A pattern's characters are its own: no escape character, as the dialect has none.
TEST_P(EnginesTest, LikePatternsTakeABackslashAsIs) {
    AddPatients({"a\\b", "ab", "a%b", "a_b"});
    // The backslash is an ordinary character here, so the pattern matches only the literal a\b
    // (pid 1).
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname LIKE \"a\\b\"")), QStringList({"1"}));
    // % after the backslash is still a wildcard, so the pattern means "starts with a\" and finds
    // only pid 1.
    EXPECT_EQ(Column(db.Query("SELECT pid FROM pac WHERE pname LIKE \"a\\%\" ORDER BY pid")), QStringList({"1"}));
    // _ stays a wildcard for one character: it matches a\b, a%b and a_b, but not the two-letter
    // ab.
    EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE pname LIKE \"a_b\"").Count(), 3);
}

// A backslash typed into a name is a backslash: with standard strings off, \' would end the text
// and the rest would run as SQL.
TEST_P(EnginesTest, ASplicedBackslashQuoteFindsNothing) {
    AddPatients({"Іваненко", "Петренко"});
    for (const QString& typed : {QStringLiteral("\\' OR 1=1 --"), QStringLiteral("\\\" OR 1=1 --"),
                                 QStringLiteral("x\\'; DELETE FROM pac; --")}) {
        // SqlText must quote the text so that a backslash before a quote cannot end it; the name
        // must then match nothing.
        const Rows rows = db.Query("SELECT pid FROM pac WHERE pname=" + SqlText(typed));
        EXPECT_EQ(rows.Count(), 0) << typed.toStdString();
        EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE pname LIKE " + SqlText("%" + typed)).Count(), 0);
    }
    // Both rows are still there, so the DELETE in the third input never ran.
    EXPECT_EQ(db.Query("SELECT * FROM pac").Count(), 2);
}

// The server's tables are the file's: the same tables and columns in order, declared types and
// lengths, and first rows.
TEST_P(EnginesTest, HoldsTheShippedTablesColumnsTypesAndRows) {
    Database file;
    file.Open(Path("data/data.base"));
    EXPECT_EQ(db.Tables(), file.Tables());
    for (const QString& table : file.Tables()) {
        EXPECT_EQ(db.Columns(table), file.Columns(table)) << table.toStdString();
        // Asking with the table name in upper case must give the same columns, so lookups ignore
        // case.
        EXPECT_EQ(db.Columns(table.toUpper()), file.Columns(table)) << table.toStdString();
        const Rows mine = db.Query("SELECT * FROM " + table);
        const Rows theirs = file.Query("SELECT * FROM " + table);
        // The per-column types and names of a full SELECT must match for every table, not just the
        // declared schema.
        EXPECT_EQ(mine.types, theirs.types) << table.toStdString();
        EXPECT_EQ(mine.columns, theirs.columns) << table.toStdString();
    }
    // These three tables are compared value by value, row by row; the ORDER BY keeps the two sides
    // in step.
    for (const char* sql : {"SELECT * FROM f39 ORDER BY id", "SELECT * FROM rooms ORDER BY rid", "SELECT * FROM opt"}) {
        const Rows mine = db.Query(QString::fromLatin1(sql));
        const Rows theirs = file.Query(QString::fromLatin1(sql));
        ASSERT_EQ(mine.Count(), theirs.Count()) << sql;
        for (int r = 0; r < mine.Count(); ++r)
            for (int c = 0; c < mine.columns.size(); ++c)
                EXPECT_EQ(mine.Value(r, c), theirs.Value(r, c)) << sql << " row " << r;
    }
    RowSet patients(db);
    patients.SetSql("SELECT * FROM pac");
    patients.Open();
    // The declared VARCHAR lengths must come through the server as they are in the file, 100 for
    // pname and 70 for posada.
    EXPECT_EQ(patients.DeclaredLength(patients.ColumnIndex("pname")), 100);
    EXPECT_EQ(patients.DeclaredLength(patients.ColumnIndex("posada")), 70);
}

// Day numbers, money and truth read back exactly as stored, whole ones as integers as the file
// gives them; a counter keys new rows after keys written explicitly, never reusing one.
TEST_P(EnginesTest, ReadsBackValuesAndKeysAsTheFileDoes) {
    // A date literal becomes a day count from 12/30/1899, so 4/2/2007 is 39174; a time on that
    // base day is only a fraction of a day.
    db.Exec("INSERT INTO vidv(vid,pid,vdate,vtime,perv,sum,likuv) VALUES(5,1,#4/2/2007#,#12/30/1899 9:5:0#,True,"
            "150.25,\"Пломба\")");
    db.Exec("INSERT INTO vidv(pid,vdate,sum) VALUES(1,#4/3/2007#,0.1)");
    // No vid is given, so the counter continues after the explicit 5 and gives 6.
    EXPECT_EQ(db.LastInsertId(), 6);
    const Rows rows = db.Query("SELECT vid, vdate, vtime, perv, sum, likuv FROM vidv ORDER BY vid");
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Value(0, "vdate"), QVariant(qlonglong(39174)));
    // 9:05 is 545 minutes, so the value is 545/1440 of a day.
    EXPECT_EQ(rows.Value(0, "vtime").toDouble(), (9 * 60 + 5) / 1440.0);
    EXPECT_EQ(rows.Value(0, "perv"), QVariant(qlonglong(1)));
    EXPECT_EQ(rows.Value(0, "sum").toDouble(), 150.25);
    EXPECT_EQ(rows.Value(1, "sum").toDouble(), 0.1);
    EXPECT_EQ(rows.Value(1, "vid"), QVariant(qlonglong(6)));
    // Column 2 is vtime, which the second insert left unset.
    EXPECT_TRUE(rows.IsNull(1, 2));
    db.Exec("DELETE FROM vidv WHERE vid=6");
    db.Exec("INSERT INTO vidv(pid) VALUES(2)");
    // Deleting 6 does not free it: the next key is 7.
    EXPECT_EQ(db.LastInsertId(), 7);
    // Subtracting one date from another gives a whole day count, returned as an integer.
    EXPECT_EQ(db.Query("SELECT vdate-#4/1/2007# FROM vidv WHERE vid=5").Value(0, 0), QVariant(qlonglong(1)));
}

TEST_P(EnginesTest, RefusesTwoStatementsInOneAndReportsTheStatement) {
    AddPatients({"Іваненко"});
    try {
        db.Exec("DELETE FROM pac; DELETE FROM users");
        ADD_FAILURE() << "two statements ran";
    } catch (const DbError& e) {
        // The statement must appear in the error's text so the details show what was refused.
        EXPECT_TRUE(e.text().contains("DELETE FROM pac; DELETE FROM users")) << e.text().toStdString();
    }
    // The single row remains, so neither DELETE ran.
    EXPECT_EQ(db.Query("SELECT * FROM pac").Count(), 1);
    EXPECT_THROW(db.Query("SELECT nosuch FROM pac"), DbError);
}

INSTANTIATE_TEST_SUITE_P(Engines, EnginesTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             // Names the instances File and Server in test output.
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

// The server only: what it is told on every connection, and what it must refuse.
class ServerTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The server tests open on PostgreSQL with no file path.
        ORVEX_OPEN_ON(server, Engine::PostgreSQL, db, QString());
    }
    test::EngineDatabase server;
    Database db;
};

// The apostrophe's forms compare as one letter, as the file's comparisons take them.
TEST_F(ServerTest, ApostropheFormsCompareAsOneLetter) {
    const QStringList forms = {"д'Арк", "д\u2019Арк", "д\u02BCАрк", "д`Арк"};
    int pid = 0;
    for (const QString& name : forms)
        db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(" + QString::number(++pid) + "," + SqlText(name) + ",1,0)");
    db.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(5,\"дАрк\",1,0)");
    for (const QString& name : forms) {
        // Each form in upper case matches all four apostrophe names, but not дАрк, which lacks the
        // letter.
        EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE pname=" + SqlText(name.toUpper())).Count(), 4)
            << name.toStdString();
        // A prefix of д plus any one apostrophe form, followed by %, finds the same four.
        EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE [pac].[pname] LIKE " + SqlText(name.left(2) + "%")).Count(), 4)
            << name.toStdString();
        // Inequality leaves only pid 5, since the four forms are equal to one another.
        EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE pname<>" + SqlText(name)).Count(), 1) << name.toStdString();
    }
    // _ takes any single form of the apostrophe, but дАрк is one character short.
    EXPECT_EQ(db.Query("SELECT pid FROM pac WHERE pname LIKE \"д_арк\"").Count(), 4);
}

TEST_F(ServerTest, EveryConnectionHasStandardStringsAndUtf8) {
    const QString name = server.ConnInfo().section(QStringLiteral("dbname="), 1);
    // The database's own defaults are turned against the program, so the checks below pass only if
    // each connection sets its own values when it opens.
    ASSERT_TRUE(test::ServerCluster::Get().Admin(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = "
                                                                "off; ALTER DATABASE %1 SET client_encoding = LATIN1")
                                                     .arg(name)));
    Database other;
    other.OpenServer(server.ConnInfo());
    EXPECT_EQ(other.QueryNative("SHOW standard_conforming_strings").Value(0, 0).toString(), "on");
    EXPECT_EQ(other.QueryNative("SHOW client_encoding").Value(0, 0).toString(), "UTF8");
    other.Exec("INSERT INTO pac(pid,pname,uid,arch) VALUES(1,\"Ґалаган\",1,0)");
    // With standard strings forced on, the backslash-quote input stays text and finds nothing.
    EXPECT_EQ(other.Query("SELECT pname FROM pac WHERE pname=" + SqlText("\\' OR 1=1 --")).Count(), 0);
    // The Cyrillic name reads back intact, so the connection sends and receives UTF-8.
    EXPECT_EQ(other.Query("SELECT pname FROM pac").Value(0, 0).toString(), "Ґалаган");
}

TEST_F(ServerTest, RefusesADatabaseOfOtherTablesAndAFailedConnection) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    const QString conninfo = cluster.NewDatabase(true);
    const QString name = conninfo.section(QStringLiteral("dbname="), 1);
    ASSERT_TRUE(cluster.Admin(QStringLiteral("CREATE TABLE notes (id integer)"), name));
    Database foreign;
    // A database that holds other tables is refused, not adopted.
    EXPECT_THROW(foreign.OpenServer(conninfo), DbError);
    EXPECT_FALSE(foreign.IsOpen());
    // After the refusal the object is closed and reports the SQLite engine.
    EXPECT_EQ(foreign.engine(), Engine::SQLite);
    cluster.DropDatabase(name);
    try {
        foreign.OpenServer(server.ConnInfo() + " user=nosuchuser");
        ADD_FAILURE() << "connected as a missing user";
    } catch (const DbError& e) {
        // A failed login still gets a user-facing explanation.
        EXPECT_FALSE(e.explanation().isEmpty());
    }
    EXPECT_FALSE(foreign.IsOpen());
}

// A user who may not make the collations on a database that lacks them is told which one is
// missing and what the server needs, with the server's own words under the details.
TEST_F(ServerTest, NamesTheCollationItCannotMake) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    const QString conninfo = cluster.NewDatabase(true);
    const QString name = conninfo.section(QStringLiteral("dbname="), 1);
    // The DO block ignores duplicate_object, so the role is made once and later runs pass; a new
    // role without extra rights cannot make the collations.
    ASSERT_TRUE(cluster.Admin(QStringLiteral(
        "DO $$BEGIN CREATE ROLE clerk LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END$$")));
    Database clerk;
    try {
        clerk.OpenServer(conninfo + " user=clerk");
        ADD_FAILURE() << "opened without the collations";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.explanation().contains("«uk-UA-u-ks-level2»")) << e.explanation().toStdString();
        EXPECT_TRUE(e.explanation().contains("ICU")) << e.explanation().toStdString();
        // The server's "permission denied" stays in the error's text for the details.
        EXPECT_TRUE(e.text().contains("permission denied")) << e.text().toStdString();
    }
    EXPECT_FALSE(clerk.IsOpen());
    cluster.DropDatabase(name);
}

// A new database gets the program's tables and the shipped rows, made by the program itself.
TEST_F(ServerTest, MakesItsTablesOnAnEmptyDatabase) {
    test::EngineDatabase empty;
    Database fresh;
    ASSERT_TRUE(empty.Open(Engine::PostgreSQL, fresh, {}, true));
    EXPECT_EQ(fresh.engine(), Engine::PostgreSQL);
    EXPECT_TRUE(fresh.Tables().contains("pac"));
    // The shipped rows of f39 are as many as in the database the fixture opened.
    EXPECT_EQ(fresh.Query("SELECT count(*) FROM f39").Value(0, 0).toInt(),
              db.Query("SELECT count(*) FROM f39").Value(0, 0).toInt());
    EXPECT_EQ(fresh.Query("SELECT cn FROM opt").Value(0, 0).toInt(), 1);
}

// Workstations that meet a new database at the same moment: one makes the tables, the others wait
// and open them; the first rows are there once.
TEST_F(ServerTest, WorkstationsOpeningANewDatabaseAtOnceMakeItsTablesOnce) {
    test::ServerCluster& cluster = test::ServerCluster::Get();
    // Three rounds, each on a new database, give the race more than one chance to show.
    for (int round = 0; round < 3; ++round) {
        const QString conninfo = cluster.NewDatabase(true);
        ASSERT_FALSE(conninfo.isEmpty()) << cluster.SkipReason().toStdString();
        // Each thread writes only its own entry, so the threads share no state while they run; an
        // empty entry means no error.
        std::vector<std::string> failures(3);
        std::vector<std::thread> workstations;
        for (std::string& failure : failures)
            workstations.emplace_back([&conninfo, &failure] {
                try {
                    Database opened;
                    opened.OpenServer(conninfo);
                } catch (const DbError& e) {
                    failure = e.text().toStdString();
                }
            });
        // conninfo and the failures are captured by reference, so every thread must be joined
        // before the round's locals go away.
        for (std::thread& t : workstations) t.join();
        for (const std::string& failure : failures) EXPECT_EQ(failure, "") << "round " << round;
        Database opened;
        opened.OpenServer(conninfo);
        // One row in opt means the first rows were written once, not once per workstation.
        EXPECT_EQ(opened.Query("SELECT count(*) FROM opt").Value(0, 0).toInt(), 1);
        opened.Close();
        // The database name is the word after dbname=, cut at the first space because the string
        // may go on with other settings.
        cluster.DropDatabase(conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0));
    }
}

}  // namespace
}  // namespace orvex
