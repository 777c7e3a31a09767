/*
 * Tests Database, the program's connection layer. It checks opening, and refusal of files that are
 * not the program's database. It checks waiting on another connection's lock, error texts,
 * changed-row counts, and column names, declared types and stored values. It checks table listing,
 * Ukrainian ordering and matching in SQL, and parameter binding. Exec and Query take the program's
 * own dialect (# dates, double-quoted text, bracketed names), while ExecNative and QueryNative
 * take engine SQL with ? positions. DatabaseOnEnginesTest runs its tests once per engine in
 * test::kEngines. RowsTest fills a Rows table by hand and checks removals, rewrites, probes and
 * copies.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "support/Engines.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

using test::ProgramFolderTest;
using test::ReadFile;
using test::WriteFile;

class DatabaseTest : public test::DatabaseFolderTest {
protected:
    // Returns the DbError text, or an empty string when Exec succeeded; tests compare it with
    // QString() to assert that a statement failed.
    QString Error(const QString& jet) {
        try {
            db.Exec(jet);
        } catch (const DbError& e) {
            return e.text();
        }
        return {};
    }
    // Collects the first column of every row as text, so a query's result can be compared with a
    // QStringList.
    QStringList Names(const QString& jet) {
        const Rows rows = db.Query(jet);
        QStringList names;
        for (int i = 0; i < rows.Count(); ++i) names << rows.Value(i, 0).toString();
        return names;
    }
};

// What the program does through a Database, the same on the embedded file and on a server.
class DatabaseOnEnginesTest : public DatabaseTest, public ::testing::WithParamInterface<Engine> {
protected:
    // Calls ProgramFolderTest::SetUp rather than the direct base's SetUp; db is then opened by
    // ORVEX_OPEN_ON on the engine that GetParam() selects.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
    }
    test::EngineDatabase server;
};

// Writes a valid SQLite file that has none of the program's tables; failures of the CREATE are not
// checked.
void MakeForeignDatabase(const QString& path) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "CREATE TABLE notes (id INTEGER, txt TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// Each file (missing, empty, random bytes, a foreign SQLite file, a folder) must make Open throw a
// DbError whose text names the path, and must leave the Database closed. Afterwards every file
// must be unchanged byte for byte, the missing one must still not exist, and no journal may be
// left behind.
TEST_F(DatabaseTest, OpenRefusesWhatIsNotThisProgramsDatabaseAndCreatesNothing) {
    const QString missing = Path("data/missing.base");
    const QString empty = Path("data/empty.base");
    const QString binary = Path("data/binary.base");
    const QString foreign = Path("data/foreign.base");
    WriteFile(empty, {});
    WriteFile(binary, QByteArray(4096, char(0xAB)));
    MakeForeignDatabase(foreign);
    const QByteArray binaryBytes = ReadFile(binary);
    const QByteArray foreignBytes = ReadFile(foreign);
    for (const QString& file : {missing, empty, binary, foreign, Path("data")}) {
        Database other;
        try {
            other.Open(file);
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(file)) << e.text().toStdString();
        }
        EXPECT_FALSE(other.IsOpen());
    }
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(ReadFile(empty).size(), 0);
    EXPECT_EQ(ReadFile(binary), binaryBytes);
    EXPECT_EQ(ReadFile(foreign), foreignBytes);
    EXPECT_FALSE(QFile::exists(Path("data/missing.base-journal")));
}

TEST_F(DatabaseTest, OpensSharedWithTheRollbackJournalAndABusyWait) {
    EXPECT_TRUE(db.IsOpen());
    // The rollback journal ("delete" mode) is expected rather than WAL.
    EXPECT_EQ(db.QueryNative("PRAGMA journal_mode").Value(0, 0).toString().toLower(), "delete");
    // A second connection (another workstation) holding a write lock: we wait, then report it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("data/data.base")).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the UPDATE below cannot proceed until this
    // connection rolls back.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    EXPECT_NE(Error("UPDATE opt SET cn=cn+1"), QString());
    // The failure must come only after at least 1000 ms, which shows the connection waited before
    // reporting the lock.
    EXPECT_GE(timer.elapsed(), 1000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is released, the same update succeeds and reports 1 changed row.
    EXPECT_EQ(db.Exec("UPDATE opt SET cn=cn+1"), 1);
}

TEST_F(DatabaseTest, ErrorsCarryTheEnginesTextAndTheStatement) {
    // The error text is the engine's message, a newline, then the statement that failed.
    EXPECT_EQ(Error("SELECT nosuch FROM pac"), "no such column: nosuch\nSELECT nosuch FROM pac");
    EXPECT_TRUE(Error("SELECT * FROM nosuch").startsWith("no such table: nosuch"));
    EXPECT_TRUE(Error("DELETE FROM pac WHERE pid=1; DELETE FROM users").contains("DELETE FROM users"));
    // A statement of blanks alone is an error, while the trailing ";  ;" below is accepted.
    EXPECT_NE(Error("   "), QString());
    EXPECT_NE(Error("SELECT \"abc"), QString());
    EXPECT_EQ(Error("SELECT * FROM pac WHERE pid=1;  ;\n"),
              QString());  // a trailing semicolon is no statement
    db.Close();
    // Once the database is closed, Exec must throw rather than do nothing.
    EXPECT_NE(Error("SELECT * FROM pac"), QString());
}

TEST_P(DatabaseOnEnginesTest, ExecCountsTheRowsItChanged) {
    EXPECT_EQ(db.Exec("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(1,\"А\",1,#4/2/2007#,0)"), 1);
    EXPECT_EQ(db.Exec("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(2,\"Б\",1,#4/2/2007#,0)"), 1);
    EXPECT_EQ(db.Exec("UPDATE pac SET arch=1 WHERE uid=1"), 2);
    EXPECT_EQ(db.Exec("UPDATE pac SET arch=1 WHERE uid=7"), 0);
    // CREATE INDEX must report 0, not the 2 rows left over from the UPDATE before it.
    EXPECT_EQ(db.Exec("CREATE INDEX pac_arch ON pac (arch)"), 0);  // not the count of the update before
    EXPECT_EQ(db.Exec("DELETE FROM pac"), 2);
    EXPECT_EQ(db.Exec("SELECT * FROM users"), 0);
}

// The # literals are dates in the program's dialect; True and null are stored as given.
TEST_P(DatabaseOnEnginesTest, QueryKeepsNamesDeclaredTypesAndStoredValues) {
    db.Exec(
        "INSERT INTO vidv(pid,vdate,vtime,perv,likuv,sum) VALUES(7,#4/2/2007#,#12/30/1899 "
        "9:5:0#,True,null,12.5)");
    const Rows rows =
        db.Query("SELECT vid, vdate, vtime, perv, likuv, sum, [vidv].[pid] AS [Хто], 11 AS typ FROM vidv");
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.columns, QStringList({"vid", "vdate", "vtime", "perv", "likuv", "sum", "Хто", "typ"}));
    EXPECT_EQ(rows.types,
              QStringList({"INTEGER", "DATETIME", "DATETIME", "BIT", "TEXT", "CURRENCY", "INTEGER", ""}));
    // The date is stored as the whole number 39174 and the time of day as a double. Column lookup
    // by name ignores case, both for "VDATE" and for the Cyrillic alias "хто".
    EXPECT_EQ(rows.Value(0, "VDATE"), QVariant(qlonglong(39174)));
    EXPECT_EQ(rows.Value(0, "vtime").typeId(), QMetaType::Double);
    EXPECT_EQ(rows.Value(0, "perv"), QVariant(qlonglong(1)));
    EXPECT_TRUE(rows.Value(0, "likuv").isNull());
    EXPECT_EQ(rows.Value(0, "sum"), QVariant(12.5));
    EXPECT_EQ(rows.Value(0, "хто"), QVariant(qlonglong(7)));
    EXPECT_THROW(rows.Value(0, "nosuch"), DbError);
    // Both an unknown column name and a row past the end throw DbError.
    EXPECT_THROW(rows.Value(1, "vid"), DbError);
}

TEST_P(DatabaseOnEnginesTest, ListsUserTablesAndColumns) {
    const QStringList tables = db.Tables();
    for (const char* table : {"pac", "vidv", "zvit", "f39", "napr", "nagad", "plan", "photos", "payments",
                              "users", "rooms", "groups", "dov", "opt", "audit"})
        EXPECT_TRUE(tables.contains(QLatin1StringView(table))) << table;
    // Exactly the 15 program tables are listed, so the engine's own tables, such as
    // sqlite_sequence, are left out.
    EXPECT_EQ(tables.size(), 15) << tables.join(u',').toStdString();  // no sqlite_sequence
    EXPECT_EQ(db.Columns("NAPR"), QStringList({"nid", "npid", "nuid", "ndid", "regdat", "ond", "ont"}));
    EXPECT_EQ(db.Columns("nosuch"), QStringList());
    // A table name holding SQL yields no columns and runs nothing: pac is still listed afterwards.
    EXPECT_EQ(db.Columns("pac\"; DROP TABLE pac; --"), QStringList());
    EXPECT_TRUE(db.Tables().contains("pac"));
}

TEST_P(DatabaseOnEnginesTest, TextColumnsCompareSortAndMatchInUkrainian) {
    const char* names[] = {"Іваненко", "Ґалаган", "Євтушенко", "Гнатюк", "Їжак", "Жук", "Smith", "Єрмак"};
    int pid = 0;
    for (const char* name : names)
        db.ExecNative("INSERT INTO pac(pid,pname) VALUES(?,?)", {++pid, QString::fromUtf8(name)});
    // ORDER BY follows the Ukrainian alphabet (Г, Ґ, Є, Ж, І, Ї), with Latin names after all
    // Cyrillic ones.
    EXPECT_EQ(Names("SELECT pname FROM pac ORDER BY pname"),
              QStringList({"Гнатюк", "Ґалаган", "Євтушенко", "Єрмак", "Жук", "Іваненко", "Їжак", "Smith"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname=\"ґАЛАГАН\""), QStringList({"Ґалаган"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname=\"ІВАНЕНКО\""), QStringList({"Іваненко"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname LIKE \"%шЕН%\" ORDER BY pname"),
              QStringList({"Євтушенко"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname LIKE \"є%\" ORDER BY pname"),
              QStringList({"Євтушенко", "Єрмак"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname LIKE \"_ук\""), QStringList({"Жук"}));
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname LIKE \"sm%\""), QStringList({"Smith"}));
    // With ! as escape the pattern matches only the literal text "ж%", which no name is.
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname LIKE 'ж!%' ESCAPE '!'"), QStringList());
    // "> Ж" includes Smith, because Latin letters sort after Cyrillic.
    EXPECT_EQ(Names("SELECT pname FROM pac WHERE pname > \"Ж\" ORDER BY pname DESC"),
              QStringList({"Smith", "Їжак", "Іваненко", "Жук"}));
    // LIKE null matches no row, so the count is 0.
    EXPECT_EQ(Names("SELECT count(*) FROM pac WHERE pname LIKE null"), QStringList({"0"}));
}

TEST_P(DatabaseOnEnginesTest, BindsTheTimeParameterAndPositionalValues) {
    db.Exec("INSERT INTO napr(npid,ond,ont) VALUES(1,#4/2/2007#,#12/30/1899 9:5:0#)");
    db.Exec("INSERT INTO napr(npid,ond,ont) VALUES(2,#4/2/2007#,#12/30/1899 9:30:0#)");
    // :tim is bound from the QTime argument and matches the row stored at 9:30; 9:31 matches none.
    const Rows rows = db.Query("SELECT napr.npid FROM napr WHERE ond=#4/2/2007# AND ont=:tim", QTime(9, 30));
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.Value(0, 0), QVariant(qlonglong(2)));
    EXPECT_EQ(db.Query("SELECT npid FROM napr WHERE ont=:tim", QTime(9, 31)).Count(), 0);
    db.ExecNative("INSERT INTO dov(name,firma,info) VALUES(?,?,?)",
                  {QStringLiteral("Ф'ірма \"X\""), true, QVariant()});
    const Rows dov = db.QueryNative("SELECT name, firma, info FROM dov WHERE zid=?", {db.LastInsertId()});
    EXPECT_EQ(dov.Value(0, 0).toString(), "Ф'ірма \"X\"");
    EXPECT_EQ(dov.Value(0, 1), QVariant(qlonglong(1)));
    EXPECT_TRUE(dov.Value(0, 2).isNull());
    // A ? with no value to bind to throws instead of binding NULL.
    EXPECT_THROW(db.QueryNative("SELECT ?", {}), DbError);
}

// Names each instance File for SQLite and Server for any other engine.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseOnEnginesTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// A large result spans several storage blocks; removing and rewriting rows must keep every value
// in its place across the block edges.
TEST(RowsTest, ValuesSurviveBlockEdgesRemovalAndRewrites) {
    // Each Add call fills the next cell in row order across the three columns. Even rows hold a
    // real in column 2, odd rows hold NULL.
    Rows rows;
    rows.columns = {"n", "text", "real"};
    const int count = 40000;  // 120 000 cells
    for (int i = 0; i < count; ++i) {
        rows.AddInteger(i);
        const QByteArray text = "рядок " + QByteArray::number(i);
        rows.AddText(text.constData(), int(text.size()));
        if (i % 2)
            rows.AddNull();
        else
            rows.AddReal(i + 0.5);
    }
    ASSERT_EQ(rows.Count(), count);
    rows.RemoveRow(10);
    rows.RemoveRow(count - 2);  // the last one
    ASSERT_EQ(rows.Count(), count - 2);
    // After removing original row 10 and then the new last row, any index r at 10 or above holds
    // the original row r + 1. For example, r = 30000 must show n = 30001, and since 30001 is odd
    // its third cell is NULL.
    for (int r : {0, 9, 10, 21844, 21845, 30000, count - 3}) {
        const int n = r < 10 ? r : r + 1;
        EXPECT_EQ(rows.Value(r, 0), QVariant(qlonglong(n))) << r;
        EXPECT_EQ(rows.Value(r, "TEXT").toString(), "рядок " + QString::number(n)) << r;
        EXPECT_EQ(rows.IsNull(r, 2), n % 2 == 1) << r;
    }
    // The appended row becomes index count - 2; cells left unset stay NULL.
    rows.AppendRow();
    rows.Set(count - 2, 1, QStringLiteral("Новий"));
    // Setting true stores the integer 1.
    rows.Set(count - 2, 0, true);
    EXPECT_EQ(rows.Value(count - 2, 1).toString(), "Новий");
    EXPECT_EQ(rows.Value(count - 2, 0), QVariant(qlonglong(1)));
    EXPECT_TRUE(rows.IsNull(count - 2, 2));
    // A text probe matches a text cell regardless of case, and the text "5" matches the integer
    // cell 5. An integer probe does not match a text cell, and a null probe never matches, even
    // against a NULL cell.
    EXPECT_TRUE(rows.Equals(count - 2, 1, Rows::ProbeOf(QStringLiteral("НОВИЙ"))));
    EXPECT_TRUE(rows.Equals(5, 0, Rows::ProbeOf(QStringLiteral("5"))));
    EXPECT_FALSE(rows.Equals(5, 1, Rows::ProbeOf(5)));
    EXPECT_FALSE(rows.Equals(1, 2, Rows::ProbeOf(QVariant())));
    // The copy must not share cells with the original: changing rows leaves copy unchanged.
    const Rows copy = rows;  // an independent copy
    rows.Set(0, 1, QStringLiteral("змінено"));
    EXPECT_EQ(copy.Value(0, 1).toString(), "рядок 0");
}

}  // namespace
}  // namespace orvex
