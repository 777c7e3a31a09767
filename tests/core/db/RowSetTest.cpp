/*
 * Exercises RowSet, a cursor over one query that can edit, insert and delete rows of a single
 * update table by its key. It also covers RowSetModel, which shows a row set to Qt views, and the
 * record lock wired in by LockWhileEditing. Most tests run once per engine: SetUp opens the
 * database on the parameter's engine, seeds four patients and one visit in Jet dialect, and points
 * patients at pac ordered by name with pid as key. Tests move the cursor, edit through SetValue
 * with Post or Cancel, and compare the row set with what Stored reads directly from the database.
 */
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <functional>
#include <memory>

#include "core/EditLock.h"
#include "core/Errors.h"
#include "core/Network.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// On both engines: the row set writes the same statements and reads back the same rows.
class RowSetTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    // Seeds through Exec, so the Jet texts, #dates# and True/False go through translation on
    // either engine. Patient 4 has a null tel and only patient 1 has a visit, which the Locate and
    // insert tests rely on.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
        for (const char* statement : {
                 "INSERT INTO pac(pid,pname,uid,regdat,arch,selo,tel) "
                 "VALUES(1,\"Іваненко\",1,#4/2/2007#,0,True,\"050\")",
                 "INSERT INTO pac(pid,pname,uid,regdat,arch,selo,tel) "
                 "VALUES(2,\"Ґалаган\",1,#4/3/2007#,1,False,\"067\")",
                 "INSERT INTO pac(pid,pname,uid,regdat,arch,selo,tel) "
                 "VALUES(3,\"Євтушенко\",2,#4/4/2007#,3,False,\"063\")",
                 "INSERT INTO pac(pid,pname,uid,regdat,arch,selo,tel) "
                 "VALUES(4,\"Бондар\",2,#4/5/2007#,0,False,null)",
                 "INSERT INTO vidv(pid,vdate,vtime,perv,likuv,sum) VALUES(1,#4/2/2007#,#12/30/1899 "
                 "9:5:0#,True,\"Пломба\",150.5)",
             })
            db.Exec(QString::fromUtf8(statement));
        // Sorted by name, the seed rows sit at fixed positions: 0 Бондар (pid 4), 1 Ґалаган (pid
        // 2), 2 Євтушенко (pid 3) and 3 Іваненко (pid 1). The tests below address rows by these
        // positions.
        patients.SetSql("SELECT pac.* FROM pac ORDER BY pac.pname");
        patients.SetUpdateTable("pac", "pid");
    }
    // Reads the first cell of a query from the database itself, bypassing the row set, to check
    // what a Post or Delete actually wrote.
    QVariant Stored(const QString& sql) { return db.Query(sql).Value(0, 0); }
    // Collects pname for each row the row set currently exposes, so after SetFilter it lists only
    // the rows that pass.
    QStringList Names() {
        QStringList names;
        for (int i = 0; i < patients.Count(); ++i)
            names << patients.ValueAt(i, patients.ColumnIndex("pname")).toString();
        return names;
    }

    // Members are built in declaration order: server before db, and db before patients. Patients
    // is built from db and is destroyed before it.
    test::EngineDatabase server;
    Database db;
    RowSet patients{db};
};

TEST_P(RowSetTest, BrowsesRowsInOrderAndReadsTypedFields) {
    patients.Open();
    EXPECT_EQ(Names(), QStringList({"Бондар", "Ґалаган", "Євтушенко", "Іваненко"}));
    EXPECT_EQ(patients.Position(), 0);
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    patients.Last();
    // Column names match regardless of case. A date column reads both as a QDate and as dd.MM.yyyy
    // text.
    EXPECT_EQ(patients.Text("PNAME"), "Іваненко");
    EXPECT_EQ(patients.Int("pid"), 1);
    EXPECT_EQ(patients.Date("regdat"), QDate(2007, 4, 2));
    EXPECT_EQ(patients.Text("regdat"), "02.04.2007");
    EXPECT_TRUE(patients.Bool("selo"));
    EXPECT_TRUE(patients.IsNull("birth"));
    EXPECT_FALSE(patients.Date("birth").isValid());
    // An unknown column gives a null value instead of throwing, just as a null birth gives an
    // invalid date.
    EXPECT_TRUE(patients.Value("nosuch").isNull());
    EXPECT_FALSE(patients.Eof());
    // Moving past the last row sets Eof, while Position stays at 3.
    patients.Next();
    EXPECT_TRUE(patients.Eof());
    EXPECT_EQ(patients.Position(), 3);
    patients.Prior();
    EXPECT_EQ(patients.Text("pname"), "Євтушенко");
    EXPECT_EQ(patients.DeclaredType(patients.ColumnIndex("regdat")), "DATETIME");

    RowSet visits(db);
    visits.SetSql("SELECT * FROM vidv");
    visits.Open();
    EXPECT_EQ(visits.Time("vtime"), QTime(9, 5));
    EXPECT_EQ(visits.Text("vtime"), "9:05:00");
    // Money counts ten-thousandths, so 150.5 is Money{1505000}.
    EXPECT_EQ(visits.MoneyValue("sum"), Money{1505000});
    EXPECT_EQ(visits.Number("sum"), 150.5);

    RowSet none(db);
    none.SetSql("SELECT * FROM pac WHERE pid=99");
    none.Open();
    EXPECT_TRUE(none.IsEmpty());
    // An empty result has no current row: Position is -1, Text returns empty, and Edit refuses.
    EXPECT_EQ(none.Position(), -1);
    EXPECT_TRUE(none.Text("pname").isEmpty());
    EXPECT_FALSE(none.Edit());
}

TEST_P(RowSetTest, PostWritesOnlyTheChangedColumnsByKey) {
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 2));
    // The spy counts rowChanged, which must fire at least once for each of the three sets below.
    QSignalSpy changed(&patients, &RowSet::rowChanged);
    ASSERT_TRUE(patients.Edit());
    EXPECT_EQ(patients.state(), RowSet::State::Edit);
    patients.SetValue("pname", QStringLiteral("Ґалаган-Новак"));
    patients.SetDate("birth", QDate(2000, 5, 1));
    patients.SetValue("selo", true);
    EXPECT_TRUE(patients.IsModified());
    EXPECT_EQ(patients.Text("pname"), "Ґалаган-Новак");
    EXPECT_GE(changed.count(), 3);
    // Another workstation changes a column this one did not touch; it must survive the post.
    db.Exec("UPDATE pac SET tel=\"999\" WHERE pid=2");
    // The UPDATE goes by pid and names only pname, birth and selo. Pid 1 staying as it was shows
    // no other row was touched.
    patients.Post();
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    EXPECT_FALSE(patients.IsModified());
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=2").toString(), "Ґалаган-Новак");
    // Dates are stored as day numbers. 1 January 2000 is 36526; adding 121 days for January to
    // April of a leap year gives 36647 for 1 May. True is stored as 1.
    EXPECT_EQ(Stored("SELECT birth FROM pac WHERE pid=2"), QVariant(qlonglong(36647)));
    EXPECT_EQ(Stored("SELECT selo FROM pac WHERE pid=2"), QVariant(qlonglong(1)));
    EXPECT_EQ(Stored("SELECT tel FROM pac WHERE pid=2").toString(), "999");
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=1").toString(), "Іваненко");
    EXPECT_EQ(patients.Date("birth"), QDate(2000, 5, 1));

    // An edit that changed nothing writes nothing.
    db.Exec("UPDATE pac SET pname=\"Інше\" WHERE pid=2");
    // The outside rename stays, so this Post sent no UPDATE carrying the row set's stale pname.
    ASSERT_TRUE(patients.Edit());
    patients.Post();
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=2").toString(), "Інше");
}

TEST_P(RowSetTest, CancelDropsTheEditAndWritingOutsideAnEditIsRefused) {
    patients.Open();
    // SetValue outside Edit throws DbError, and so does an unknown column inside an edit.
    EXPECT_THROW(patients.SetValue("pname", "x"), DbError);
    ASSERT_TRUE(patients.Edit());
    EXPECT_THROW(patients.SetValue("nosuch", "x"), DbError);
    patients.SetValue("pname", QStringLiteral("Змінено"));
    // Cancel restores the values read on Open, and nothing reached pac.
    patients.Cancel();
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    EXPECT_EQ(patients.Text("pname"), "Бондар");
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=4").toString(), "Бондар");

    RowSet readOnly(db);
    readOnly.SetSql("SELECT * FROM pac");
    readOnly.Open();
    EXPECT_FALSE(readOnly.Edit());  // no table to write back to
}

TEST_P(RowSetTest, LeavingAModifiedRowPostsIt) {
    patients.Open();
    ASSERT_TRUE(patients.Edit());
    patients.SetValue("tel", QStringLiteral("111"));
    // Moving off a changed row in Edit posts it first and then moves. With nothing changed, the
    // move only ends the edit.
    patients.Next();
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    EXPECT_EQ(Stored("SELECT tel FROM pac WHERE pid=4").toString(), "111");
    ASSERT_TRUE(patients.Edit());
    patients.Next();  // untouched: nothing to write
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
}

TEST_P(RowSetTest, InsertReadsBackTheCounterAndDefaults) {
    RowSet visits(db);
    visits.SetSql("SELECT * FROM vidv WHERE pid=1 ORDER BY vid");
    visits.SetUpdateTable("vidv", "vid");
    visits.Open();
    // Append adds an empty row after the last and makes it current, giving Count 2 and Position 1
    // in this one-visit list.
    visits.Append();
    EXPECT_EQ(visits.state(), RowSet::State::Insert);
    EXPECT_EQ(visits.Count(), 2);
    EXPECT_EQ(visits.Position(), 1);
    visits.SetValue("pid", 1);
    visits.SetDate("vdate", QDate(2007, 4, 9));
    visits.SetTime("vtime", QTime(14, 30));
    // After the insert the row set reads the row back. The counter vid from LastInsertId and the
    // table defaults for sum and perv then appear without a Requery.
    visits.Post();
    const qint64 vid = db.LastInsertId();
    EXPECT_GT(vid, 1);
    EXPECT_EQ(visits.Int("vid"), vid);
    EXPECT_EQ(visits.Number("sum"), 0);  // the table's default, read back
    EXPECT_FALSE(visits.Bool("perv"));
    // The stored time equals a bound one exactly.
    EXPECT_EQ(db.Query("SELECT vid FROM vidv WHERE vtime=:tim", QTime(14, 30)).Count(), 1);

    // Cancel of an insert takes the new row away again.
    visits.First();
    // After cancelling, the cursor returns to the row that was current before Append, position 0
    // from First.
    visits.Append();
    visits.SetValue("likuv", QStringLiteral("x"));
    visits.Cancel();
    EXPECT_EQ(visits.Count(), 2);
    EXPECT_EQ(visits.Position(), 0);
    EXPECT_EQ(Stored("SELECT count(*) FROM vidv"), QVariant(qlonglong(2)));

    // A given key is kept.
    patients.Open();
    // A key set by hand is used as given instead of a counter value, and the stored arch default
    // is read back after Post.
    patients.Append();
    patients.SetValue("pid", 40);
    patients.SetValue("pname", QStringLiteral("Жук"));
    patients.Post();
    EXPECT_EQ(patients.Int("pid"), 40);
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=40").toString(), "Жук");
    EXPECT_EQ(patients.Int("arch"), 0);  // default
}

// Delete removes by pid and leaves Position where it was, so the next row slides in: deleting
// Ґалаган at 1 leaves Євтушенко at 1. Deleting the last row, Іваненко at 2, moves to the new last
// row at position 1.
TEST_P(RowSetTest, DeleteRemovesTheRowByKeyAndStaysInPlace) {
    patients.Open();
    patients.SetPosition(1);
    patients.Delete();
    EXPECT_EQ(Names(), QStringList({"Бондар", "Євтушенко", "Іваненко"}));
    EXPECT_EQ(patients.Position(), 1);
    EXPECT_EQ(Stored("SELECT count(*) FROM pac WHERE pid=2"), QVariant(qlonglong(0)));
    patients.Last();
    patients.Delete();
    EXPECT_EQ(patients.Position(), 1);
    EXPECT_EQ(patients.Text("pname"), "Євтушенко");
}

// Text compares without case, the text "2" equals integer 2, a QDate equals its stored day number,
// and true equals 1. A null value never matches, even though Бондар's tel is null. A failed Locate
// leaves the position at 1, where each case starts.
TEST_P(RowSetTest, LocateFindsByValueLikeTheDatabaseCompares) {
    patients.Open();
    const struct {
        const char* column;
        QVariant value;
        int position;
    } cases[] = {
        {"pname", QStringLiteral("ЄВТУШЕНКО"), 2},
        {"pid", 1, 3},
        {"pid", QStringLiteral("2"), 1},
        {"regdat", QDate(2007, 4, 5), 0},
        {"selo", true, 3},
        {"pid", 99, -1},
        {"nosuch", 1, -1},
        {"tel", QVariant(), -1},
    };
    for (const auto& c : cases) {
        patients.SetPosition(1);
        EXPECT_EQ(patients.Locate(QString::fromUtf8(c.column), c.value), c.position >= 0) << c.column;
        EXPECT_EQ(patients.Position(), c.position >= 0 ? c.position : 1) << c.column;
    }
}

// Requery reruns the query and returns to the row with the same key. The inserted Авраменко sorts
// first and pushes Євтушенко from 2 to 3; once pid 3 is gone, the cursor falls back to position 0.
// opened fires for Open and for each Requery, three times in all.
TEST_P(RowSetTest, RequeryStaysOnTheSameKey) {
    int opened = 0;
    QObject::connect(&patients, &RowSet::opened, [&] { ++opened; });
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 3));
    db.Exec("INSERT INTO pac(pid,pname) VALUES(5,\"Авраменко\")");
    patients.Requery();
    EXPECT_EQ(patients.Count(), 5);
    EXPECT_EQ(patients.Text("pname"), "Євтушенко");
    EXPECT_EQ(patients.Position(), 3);
    db.Exec("DELETE FROM pac WHERE pid=3");
    patients.Requery();
    EXPECT_EQ(patients.Position(), 0);
    EXPECT_EQ(opened, 3);
    // A failing query leaves the rows as they were.
    patients.SetSql("SELECT nosuch FROM pac");
    // SetSql accepts the bad text without running it; the error surfaces only from Requery.
    EXPECT_THROW(patients.Requery(), DbError);
    EXPECT_EQ(patients.Count(), 4);
}

// SetFilter works on the rows already read, so Авраменко, inserted after Open, never appears even
// with the empty filter. The filters here are single column=value conditions: blanks around them
// are ignored, text compares without case, and the cursor goes to the first match, or -1 if none.
TEST_P(RowSetTest, FilterSelectsRowsWithoutRereading) {
    patients.SetFilter("arch=0");  // before opening: applied on open
    patients.Open();
    EXPECT_EQ(Names(), QStringList({"Бондар", "Іваненко"}));
    db.Exec("INSERT INTO pac(pid,pname,arch) VALUES(5,\"Авраменко\",1)");
    const struct {
        const char* filter;
        QStringList names;
    } cases[] = {
        {"arch=1", {"Ґалаган"}},
        {" arch = 3 ", {"Євтушенко"}},
        {"pname='ҐАЛАГАН'", {"Ґалаган"}},
        {"tel='063'", {"Євтушенко"}},
        {"uid=2", {"Бондар", "Євтушенко"}},
        {"arch=7", {}},
        {"", {"Бондар", "Ґалаган", "Євтушенко", "Іваненко"}},
    };
    for (const auto& c : cases) {
        patients.SetFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(Names(), c.names) << c.filter;
        EXPECT_EQ(patients.Position(), c.names.isEmpty() ? -1 : 0) << c.filter;
    }
    patients.SetFilter("arch=1");
    // A bad column, a value of the wrong type, or a half-written condition throws and keeps the
    // previous filter and its rows.
    for (const char* wrong : {"nosuch=1", "arch=abc", "arch", "=1"}) {
        EXPECT_THROW(patients.SetFilter(QString::fromUtf8(wrong)), DbError) << wrong;
        EXPECT_EQ(patients.Filter(), "arch=1");
        EXPECT_EQ(Names(), QStringList({"Ґалаган"}));
    }
    // Edits work on a filtered row and write to the right key.
    ASSERT_TRUE(patients.Edit());
    patients.SetValue("tel", QStringLiteral("555"));
    patients.Post();
    EXPECT_EQ(Stored("SELECT tel FROM pac WHERE pid=2").toString(), "555");
}

// An edit check returning false makes Edit refuse and stay in Browse. A post check that throws
// lets the exception out of Post, keeps the Edit state and the typed value, writes nothing and
// emits no posted.
TEST_P(RowSetTest, HooksCanRefuseAnEditAndStopAPost) {
    bool locked = true;
    int posted = 0;
    patients.AddEditCheck([&](RowSet&) { return !locked; });
    patients.AddPostCheck([&](RowSet& rows) {
        if (rows.Text("pname").isEmpty()) throw DbError("Прізвище не може бути порожнім.");
    });
    QObject::connect(&patients, &RowSet::posted, [&] { ++posted; });
    patients.Open();
    EXPECT_FALSE(patients.Edit());
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    locked = false;
    ASSERT_TRUE(patients.Edit());
    patients.SetValue("pname", QString());
    EXPECT_THROW(patients.Post(), DbError);
    EXPECT_EQ(patients.state(), RowSet::State::Edit);
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=4").toString(), "Бондар");
    EXPECT_EQ(posted, 0);
    patients.SetValue("pname", QStringLiteral("Бондаренко"));
    patients.Post();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(Stored("SELECT pname FROM pac WHERE pid=4").toString(), "Бондаренко");
}

// What hangs on the current row (a visit in edit under the patient) is saved before the row
// changes; when that fails the row set stays where it is.
TEST_P(RowSetTest, ALeaveCheckThatFailsKeepsTheCurrentRow) {
    bool saved = false;
    int checks = 0;
    // Each of the six moves below calls this check, and its throw aborts the move before the row,
    // the count or the state changes; Append counts as a move. SetPosition to the current row
    // calls no check, so the total stays 6.
    patients.AddLeaveCheck([&](RowSet&) {
        ++checks;
        if (!saved) throw DbError("attempt to write a readonly database");
    });
    patients.Open();
    ASSERT_EQ(patients.Text("pname"), "Бондар");
    const std::function<void()> moves[] = {
        [&] { patients.Next(); },           [&] { patients.Last(); },
        [&] { patients.Locate("pid", 1); }, [&] { patients.SetFilter("arch=0"); },
        [&] { patients.Requery(); },        [&] { patients.Append(); },
    };
    for (const auto& move : moves) {
        EXPECT_THROW(move(), DbError);
        EXPECT_EQ(patients.Text("pname"), "Бондар");
        EXPECT_EQ(patients.Count(), 4);
        EXPECT_EQ(patients.state(), RowSet::State::Browse);
    }
    patients.SetPosition(0);  // no move, nothing to save
    EXPECT_EQ(checks, 6);
    saved = true;
    patients.Next();
    EXPECT_EQ(patients.Text("pname"), "Ґалаган");
}

TEST_P(RowSetTest, ModelShowsKindsAndFollowsTheRowSet) {
    RowSet visits(db);
    // The query adds a computed moment, date plus time number, and an empty blank column; the
    // model also lists nosuch, which the query lacks.
    visits.SetSql("SELECT vidv.*, vidv.vdate+vidv.vtime AS moment, \"\" AS blank FROM vidv");
    visits.SetUpdateTable("vidv", "vid");
    visits.Open();
    RowSetModel model(visits, {{"vdate", "Дата", RowSetModel::Shown::Date},
                               {"vtime", "Час", RowSetModel::Shown::Time},
                               {"moment", "Коли", RowSetModel::Shown::DateTime},
                               {"sum", "Сума", RowSetModel::Shown::Money},
                               {"perv", "Перше", RowSetModel::Shown::Check},
                               {"likuv", "Лікування"},
                               {"blank", "Дата", RowSetModel::Shown::Date},
                               {"nosuch", "?"}});
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 8);
    const auto shown = [&](int column) {
        return model.data(model.index(0, column), Qt::DisplayRole).toString();
    };
    // Each kind formats its own way. Date is dd.MM.yyyy, Time is zero-padded hh:mm unlike
    // RowSet::Text, Money has two decimals and a comma, and Check is a check state. Blank and
    // nosuch both show as empty text.
    EXPECT_EQ(shown(0), "02.04.2007");
    EXPECT_EQ(shown(1), "09:05");
    EXPECT_EQ(shown(2), "02.04.2007 9:05:00");
    EXPECT_EQ(shown(3), "150,50");
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(shown(5), "Пломба");
    EXPECT_EQ(shown(6), "");
    EXPECT_EQ(shown(7), "");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole), "Сума");

    // Values set during Edit show in the model at once and emit dataChanged before any Post.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(visits.Edit());
    visits.SetMoney("sum", Money{125000});
    visits.SetValue("perv", false);
    EXPECT_EQ(shown(3), "12,50");  // shown while still being edited
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_GE(changed.count(), 2);
    visits.Post();

    // Requery resets the model exactly once. A filter change afterwards also updates rowCount, and
    // the visit inserted without a sum shows the table default as 0,00.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    db.Exec("INSERT INTO vidv(pid,vdate) VALUES(2,#4/3/2007#)");
    visits.Requery();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    visits.SetFilter("pid=2");
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(shown(0), "03.04.2007");
    EXPECT_EQ(shown(3), "0,00");

    // The view's current row and the row set's move together.
    visits.SetFilter("");
    // Follow ties the selection's current row and the row set's Position together in both
    // directions.
    QItemSelectionModel selection(&model);
    model.Follow(&selection);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    visits.SetPosition(1);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    selection.setCurrentIndex(model.index(0, 2), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(visits.Position(), 0);
}

// An editor opened on a cell (a user's name being renamed) starts from the text the cell shows.
TEST_P(RowSetTest, AnEditedCellStartsFromItsText) {
    patients.Open();
    RowSetModel model(patients, {{"pname", "Пацієнти"}});
    model.SetEditable(true);
    // EditRole gives the cell's text, and setData writes the new text into the row set's current
    // row.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole), QVariant("Бондар"));
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("Бондаренко")));
    EXPECT_EQ(patients.Text("pname"), "Бондаренко");
}

TEST(RowSetModelTest, DisplayTextOfStoredValues) {
    using S = RowSetModel::Shown;
    const struct {
        QVariant stored;
        S shown;
        const char* text;
    } cases[] = {
        {qlonglong(39174), S::Date, "02.04.2007"},
        {39174.5, S::Date, "02.04.2007"},
        {TimeNumber({7, 3}), S::Time, "07:03"},
        {39174.5, S::DateTime, "02.04.2007 12:00:00"},
        {qlonglong(39174), S::DateTime, "02.04.2007"},
        {12.5, S::Money, "12,50"},
        {qlonglong(3), S::Money, "3,00"},
        {0.125, S::Plain, "0.125"},
        {qlonglong(7), S::Plain, "7"},
        {QVariant(), S::Date, ""},
        {QStringLiteral("текст"), S::Plain, "текст"},
    };
    // DisplayText drops the time fraction for Date and shows only the date for a whole-number
    // DateTime. Money gets two decimals and a comma, Plain numbers use a dot, and null shows as
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(RowSetModel::DisplayText(c.stored, c.shown), QString::fromUtf8(c.text)) << c.text;
}

// A network that records the lock traffic and can report records as locked elsewhere.
class LockRecorder : public StandAloneNetwork {
public:
    // Lock ids join a prefix and a key, such as p4 for pid 4 below. CheckLock and LockLost answer
    // from lockedElsewhere and lost, while Take and Release only append to log.
    bool CheckLock(const QString& id) override { return lockedElsewhere.contains(id); }
    bool LockLost(const QString& id) const override { return lost.contains(id); }
    QStringList lost;
    void TakeLock(const QString& id) override { log << "take " + id; }
    void ReleaseLock(const QString& id) override { log << "release " + id; }
    QStringList lockedElsewhere;
    QStringList log;
};

// The lock went to another workstation during the edit (the link to the server dropped): the save
// is refused, the typed value stays in the edit, and cancelling ends it.
TEST_P(RowSetTest, LockLostDuringTheEditRefusesTheSave) {
    // The reference is taken before the recorder moves into a Network pointer, so the test can
    // still fill lost and lockedElsewhere and read the log afterwards.
    auto owned = std::make_unique<LockRecorder>();
    LockRecorder& net = *owned;
    std::unique_ptr<Network> network = std::move(owned);
    LockWhileEditing(patients, network, u'p', "pid");
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 4));
    const QString before = patients.Text("tel");
    ASSERT_TRUE(patients.Edit());
    patients.SetValue("tel", QStringLiteral("099"));
    // Marking p4 lost mid-edit makes Post throw Refusal with kLockTakenElsewhere. The edit and the
    // typed 099 remain, and after Cancel and reopening the old tel is back.
    net.lost << "p4";
    try {
        patients.Post();
        ADD_FAILURE() << "saved over the other workstation's edit";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), kLockTakenElsewhere);
    }
    EXPECT_EQ(patients.state(), RowSet::State::Edit);
    EXPECT_EQ(patients.Text("tel"), "099");
    patients.Cancel();
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 4));
    EXPECT_EQ(patients.Text("tel"), before);
}

TEST_P(RowSetTest, LockWhileEditingHoldsTheRecordForTheWholeEdit) {
    auto owned = std::make_unique<LockRecorder>();
    LockRecorder& net = *owned;
    std::unique_ptr<Network> network = std::move(owned);
    LockWhileEditing(patients, network, u'p', "pid");
    // Another helper on the same row set still sees every edit's end.
    int ended = 0;
    // Close also counts as an ending here, so the three endings bring ended to 3.
    QObject::connect(&patients, &RowSet::posted, [&] { ++ended; });
    QObject::connect(&patients, &RowSet::cancelled, [&] { ++ended; });
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 4));

    const struct {
        const char* how;
        std::function<void()> end;
    } ends[] = {
        {"post", [&] { patients.Post(); }},
        {"cancel", [&] { patients.Cancel(); }},
        {"close", [&] { patients.Close(); }},  // the row is gone; the lock still goes
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.how);
        net.log.clear();
        if (!patients.IsOpen()) patients.Open();
        ASSERT_TRUE(patients.Locate("pid", 4));
        ASSERT_TRUE(patients.Edit());
        patients.SetValue("tel", QStringLiteral("099"));
        e.end();
        // Each ending must release exactly the lock Edit took, once.
        EXPECT_EQ(net.log, QStringList({"take p4", "release p4"}));
    }
    EXPECT_EQ(ended, 3);

    // Edited on another workstation: refused without taking anything.
    patients.Open();
    ASSERT_TRUE(patients.Locate("pid", 4));
    net.log.clear();
    net.lockedElsewhere << "p4";
    // When CheckLock reports p4 held elsewhere, Edit refuses and nothing is taken or released.
    EXPECT_FALSE(patients.Edit());
    EXPECT_EQ(patients.state(), RowSet::State::Browse);
    EXPECT_TRUE(net.log.isEmpty());
    // A lock check never sticks to the next record.
    ASSERT_TRUE(patients.Locate("pid", 1));
    ASSERT_TRUE(patients.Edit());
    patients.Delete();
    // Deleting a row in Edit releases its lock. The log shows only p1, with no trace of the
    // earlier refusal on p4.
    EXPECT_EQ(net.log, QStringList({"take p1", "release p1"}));
}

// Runs every RowSetTest on each engine in kEngines, naming the SQLite instance File and any other
// Server.
INSTANTIATE_TEST_SUITE_P(Engines, RowSetTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

}  // namespace
}  // namespace orvex
