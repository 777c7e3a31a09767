#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex {
namespace {

// The trail on either engine: the same rows, the same stored text, the same chain.
class AuditTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(server, GetParam(), db, Path("data/data.base"));
        SetAuditActor(db, 7, QStringLiteral("Петренко"), QStringLiteral("крісло-2"));
    }
    // Another workstation's connection to the same database.
    void OpenOther(Database& other) {
        if (GetParam() == Engine::PostgreSQL) other.OpenServer(server.ConnInfo());
        else other.Open(Path("data/data.base"));
    }
    // The rows written since `after`, oldest first.
    QList<AuditEntry> Since(qint64 after) {
        QList<AuditEntry> rows;
        for (const AuditEntry& e : AuditEntries(db, {})) {
            if (e.id > after) rows.prepend(e);
        }
        return rows;
    }
    qint64 Last() {
        return db.QueryNative(QStringLiteral("SELECT COALESCE(max(aid),0) FROM audit"))
            .Value(0, 0)
            .toLongLong();
    }
    static QString Fields(const AuditEntry& e) {
        QStringList parts;
        for (const AuditField& f : e.fields) parts << f.name + u':' + f.before + u'>' + f.after;
        return parts.join(u' ');
    }

    test::EngineDatabase server;
    Database db;
};

// What only the embedded engine can be asked: values of any type in any column, the file itself.
class AuditFileTest : public AuditTest {};

// Each statement below, made through plain SQL on the program's connection, leaves exactly the rows
// listed: table, key, patient, action and the changed fields (old > new) as a reader sees them.
TEST_P(AuditTest, EveryChangeOfARecordLeavesItsRow) {
    struct Case {
        const char* sql;
        QStringList rows;  // "table key pid action | fields"
    };
    const Case cases[] = {
        {"INSERT INTO pac(pid,pname,uid,tel) VALUES(5,\"Дем'яненко Ольга\",7,\"123\")",
         {"pac 5 5 додано | pid:>5 pname:>Дем'яненко Ольга uid:>7 arch:>0 selo:>ні tel:>123"}},
        {"UPDATE pac SET tel=\"456\", diagnoz=\"карієс\" WHERE pid=5",
         {"pac 5 5 змінено | tel:123>456 diagnoz:>карієс"}},
        {"UPDATE pac SET tel=\"456\" WHERE pid=5", {}},  // nothing changed, nothing written
        // An emptied field stores "" where there was nothing: no change a reader could see.
        {"UPDATE pac SET adres=\"\" WHERE pid=5", {}},
        {"UPDATE pac SET adres=Null WHERE pid=5", {}},
        {"UPDATE pac SET adres=\"\", tel=\"\" WHERE pid=5", {"pac 5 5 змінено | tel:456>"}},
        {"UPDATE pac SET adres=Null, tel=\"456\" WHERE pid=5", {"pac 5 5 змінено | tel:>456"}},
        // Names compare without letter case, but a letter retyped in the other case is a change.
        {"UPDATE pac SET diagnoz=\"Карієс\" WHERE pid=5", {"pac 5 5 змінено | diagnoz:карієс>Карієс"}},
        {"INSERT INTO vidv(vid,pid,vdate,diag,sum) VALUES(10,5,#11/05/2026#,\"пульпіт\",250)",
         {"vidv 10 5 додано | vid:>10 pid:>5 vdate:>05.11.2026 perv:>ні diag:>пульпіт sum:>250,00"}},
        {"UPDATE vidv SET sum=300 WHERE vid=10", {"vidv 10 5 змінено | sum:250,00>300,00"}},
        {"INSERT INTO zvit(zid,vid,fid,cnt) VALUES(3,10,51,2)",
         {"zvit 3 5 додано | zid:>3 vid:>10 fid:>51 cnt:>2"}},
        {"INSERT INTO payments(payid,pid,pcnt,znyzhka,pdat) VALUES(4,5,300,0,#11/05/2026#)",
         {"payments 4 5 додано | payid:>4 pid:>5 pcnt:>300,00 znyzhka:>0,00 pdat:>05.11.2026"}},
        {"DELETE FROM payments WHERE payid=4",
         {"payments 4 5 видалено | payid:4> pid:5> pcnt:300,00> znyzhka:0,00> pdat:05.11.2026>"}},
        {"INSERT INTO napr(nid,npid,nuid,ond) VALUES(8,5,7,#11/06/2026#)",
         {"napr 8 5 додано | nid:>8 npid:>5 nuid:>7 ond:>06.11.2026"}},
        {"UPDATE napr SET ond=#11/09/2026# WHERE nid=8", {"napr 8 5 змінено | ond:06.11.2026>09.11.2026"}},
        {"INSERT INTO nagad(nagid,pid,txt,dat,done,uid) VALUES(2,0,\"Замовити плівку\",#11/06/2026#,0,7)",
         {"nagad 2 0 додано | nagid:>2 pid:>0 txt:>Замовити плівку dat:>06.11.2026 done:>ні uid:>7"}},
        {"INSERT INTO users(uid,uname,upass) VALUES(9,\"Коваль\",\"ABC\")",
         {"users 9 0 додано | uid:>9 uname:>Коваль allreg:>ні ctrlviz:>ні rep:>ні medit:>ні vedit:>ні "
          "pvis:>так"}},
        {"UPDATE users SET upass=\"DEF\", allreg=True WHERE uid=9",  // a password change says only that
         {"users 9 0 змінено | upass:>змінено allreg:ні>так"}},
        {"DELETE FROM pac WHERE pid=5",
         {"pac 5 5 видалено | pid:5> pname:Дем'яненко Ольга> uid:7> arch:0> selo:ні> tel:456> "
          "diagnoz:Карієс>"}},
        // The patient is gone; the rows of his visit still carry his name.
        {"DELETE FROM vidv WHERE pid=5",
         {"vidv 10 5 видалено | vid:10> pid:5> vdate:05.11.2026> perv:ні> diag:пульпіт> sum:300,00>"}},
    };
    for (const Case& c : cases) {
        const qint64 before = Last();
        db.Exec(QString::fromUtf8(c.sql));
        QStringList written;
        for (const AuditEntry& e : Since(before)) {
            written << e.table + u' ' + QString::number(e.key) + u' ' + QString::number(e.pid) + u' ' +
                           e.action + " | " + Fields(e);
            EXPECT_EQ(e.userId, 7);
            EXPECT_EQ(e.userName, "Петренко");
            EXPECT_EQ(e.workstation, "крісло-2");
            EXPECT_LT(qAbs(e.when.secsTo(QDateTime::currentDateTime())), 5);
            if (e.pid == 5) {
                EXPECT_EQ(e.patientName, "Дем'яненко Ольга") << c.sql;
            }
        }
        EXPECT_EQ(written, c.rows) << c.sql;
    }
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

TEST_P(AuditTest, RowSetPostWritesOnlyTheChangedFieldsAndCountsStayTheStatementsOwn) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    EXPECT_EQ(db.Exec("UPDATE pac SET tel=\"1\" WHERE pid=1"), 1) << "the trail's row is not counted";
    EXPECT_EQ(db.Exec("UPDATE pac SET tel=\"1\" WHERE pid=2"), 0);

    RowSet rows(db);
    rows.SetSql(QStringLiteral("SELECT * FROM pac WHERE pid=1"));
    rows.SetUpdateTable(QStringLiteral("pac"), QStringLiteral("pid"));
    rows.Open();
    const qint64 before = Last();
    ASSERT_TRUE(rows.Edit());
    rows.SetValue(QStringLiteral("adres"), QStringLiteral("Луцьк"));
    rows.Post();
    const QList<AuditEntry> written = Since(before);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(Fields(written[0]), "adres:>Луцьк");
}

// The stored changes keep the form other readers parse: Qt's compact JSON of [name, old, new].
TEST_P(AuditFileTest, StoredChangesAreCompactJsonOfTheValues) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    struct Case {
        const char* column;
        const char* set;  // the new value, as SQL
        QJsonValue after;
    };
    const Case cases[] = {
        {"tel", "'лапки \" та \\ скісна'", QStringLiteral("лапки \" та \\ скісна")},
        {"tel", "'рядок' || char(10) || char(9) || char(1) || char(31) || char(127)",
         QStringLiteral("рядок\n\t\x01\x1f\x7f")},
        // Read as Qt reads UTF-8: a leading byte order mark dropped, a stray byte replaced.
        {"tel", "char(65279) || 'з міткою'", QString::fromUtf8("\xEF\xBB\xBFз міткою")},
        {"tel", "CAST(x'41FF42' AS TEXT)", QString::fromUtf8("A\xFF" "B")},
        {"tel", "'емодзі 😀 ' || char(8232)", QStringLiteral("емодзі 😀 ") + QChar(0x2028)},
        {"tel", "x'0102'", QStringLiteral("<2 B>")},
        {"sex", "9007199254740993", double(9007199254740993LL)},
        {"sex", "-9007199254740992", double(-9007199254740992LL)},
        {"sex", "250.5", 250.5},
        {"sex", "1e20", 1e20},
        {"sex", "0.1", 0.1},
        {"sex", "-0.0", 0.0},
    };
    QHash<QString, QJsonValue> before;
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const qint64 last = Last();
        db.ExecNative("UPDATE pac SET " + column + u'=' + QString::fromUtf8(c.set) + " WHERE pid=1");
        const QString stored =
            db.QueryNative(QStringLiteral("SELECT achanges FROM audit WHERE aid>?"), {last}).Value(0, 0).toString();
        const QJsonArray expected{QJsonArray{column, before.value(column, QJsonValue::Null), c.after}};
        EXPECT_EQ(stored, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact))) << c.set;
        before[column] = c.after;
    }
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// The trail writes its rows inside the changing statement: the key the program reads back after an
// insert is still the record's, and a statement changing many rows leaves a row for each.
TEST_P(AuditTest, TheInsertedRecordStaysTheLastInsertedAndEveryRowIsWritten) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(40,\"Бондар\")");
    // The server reports only the keys its counters drew.
    if (GetParam() == Engine::SQLite) {
        EXPECT_EQ(db.LastInsertId(), 40);
    }
    db.Exec("INSERT INTO vidv(pid,sum) VALUES(40,100)");
    const qint64 visit = db.LastInsertId();
    EXPECT_EQ(db.Query("SELECT pid FROM vidv WHERE vid=" + QString::number(visit)).Value(0, 0).toInt(), 40);
    db.Exec("INSERT INTO vidv(pid,sum) VALUES(40,200)");
    const qint64 last = Last();
    EXPECT_EQ(db.Exec("UPDATE vidv SET sum=sum+1 WHERE pid=40"), 2);
    EXPECT_EQ(Since(last).size(), 2);
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// A login in the middle of the work: the rows after it carry the new user, also after the schema
// upgrade installs the triggers again.
TEST_P(AuditTest, RowsCarryTheUserLoggedInWhenTheyWereWritten) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    SetAuditActor(db, 8, QStringLiteral("Коваль"), QStringLiteral("крісло-3"));
    db.Exec("UPDATE pac SET tel=\"1\" WHERE pid=1");
    EnableAudit(db);
    db.Exec("UPDATE pac SET tel=\"2\" WHERE pid=1");
    QStringList users;
    for (const AuditEntry& e : Since(0)) users << QString::number(e.userId) + u' ' + e.userName + u' ' + e.workstation;
    EXPECT_EQ(users, (QStringList{"7 Петренко крісло-2", "8 Коваль крісло-3", "8 Коваль крісло-3"}));
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

TEST_P(AuditTest, NoChangeWithoutItsRow) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    db.ExecNative(QStringLiteral("DROP TABLE audit"));
    EXPECT_THROW(db.Exec("UPDATE pac SET pname=\"Інший\" WHERE pid=1"), DbError);
    EXPECT_EQ(db.Query("SELECT pname FROM pac WHERE pid=1").Value(0, 0).toString(), "Бондар");

    // The next opening of the database brings the table back.
    db.Close();
    OpenOther(db);
    EXPECT_EQ(db.Exec("UPDATE pac SET pname=\"Інший\" WHERE pid=1"), 1);
    EXPECT_EQ(AuditEntries(db, {}).size(), 1);
}

TEST_P(AuditTest, ChainNamesTheFirstAlteredInsertedOrRemovedRow) {
    for (int i = 1; i <= 6; ++i)
        db.Exec("INSERT INTO pac(pid,pname) VALUES(" + QString::number(i) + ",\"Пацієнт " +
                QString::number(i) + "\")");
    ASSERT_EQ(Last(), 6);
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);

    struct Case {
        const char* what;
        const char* tamper;
        qint64 named;
    };
    const Case cases[] = {
        {"a field altered", "UPDATE audit SET apname='Інший' WHERE aid=3", 3},
        {"a row removed", "DELETE FROM audit WHERE aid=4", 5},
        {"a row slipped in",
         "INSERT INTO audit(aid,adat,atable,akey,aaction,achanges,ahash) "
         "SELECT 7,adat,'pac',9,'видалено','[]',ahash FROM audit WHERE aid=6",
         7},
        {"the time moved", "UPDATE audit SET adat=adat-1 WHERE aid=2", 2},
    };
    for (const Case& c : cases) {
        // Each on a fresh copy of the intact trail.
        db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS saved"));
        db.ExecNative(QStringLiteral("CREATE TEMP TABLE saved AS SELECT * FROM audit"));
        db.ExecNative(QString::fromUtf8(c.tamper));
        EXPECT_EQ(FirstBrokenAuditRow(db), c.named) << c.what;
        db.ExecNative(QStringLiteral("DELETE FROM audit"));
        db.ExecNative(QStringLiteral("INSERT INTO audit SELECT * FROM saved"));
        EXPECT_EQ(FirstBrokenAuditRow(db), 0) << c.what;
    }
}

// Two workstations on one database: each change appends its row under the database's lock, so the
// rows of both interleave in one unbroken chain, each under its own user.
TEST_P(AuditTest, TwoWorkstationsWritingOneFileKeepOneChain) {
    Database other;
    OpenOther(other);
    SetAuditActor(other, 8, QStringLiteral("Коваль"), QStringLiteral("крісло-3"));
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    for (int i = 0; i < 20; ++i)
        (i % 2 ? db : other).Exec("UPDATE pac SET tel=\"" + QString::number(i) + "\" WHERE pid=1");
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
    AuditFilter filter;
    filter.userName = QStringLiteral("Коваль");
    EXPECT_EQ(AuditEntries(other, filter).size(), 10);
    EXPECT_EQ(AuditEntries(db, {}).size(), 21);
}

TEST_P(AuditTest, ReadingAHistoryIsWrittenAndFiltersSelect) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    db.Exec("INSERT INTO pac(pid,pname) VALUES(2,\"Гнатюк\")");
    SetAuditActor(db, -1, QStringLiteral("Адміністратор"), QStringLiteral("реєстратура"));
    WriteAuditEvent(db, QStringLiteral("pac"), 2, 2, QString::fromUtf8(kAuditViewed));

    AuditFilter filter;
    filter.pid = 2;
    const QList<AuditEntry> card = AuditEntries(db, filter);
    ASSERT_EQ(card.size(), 2);
    EXPECT_EQ(card[0].action, "переглянуто") << "newest first";
    EXPECT_EQ(card[0].userName, "Адміністратор");
    EXPECT_EQ(card[0].patientName, "Гнатюк");
    EXPECT_EQ(card[1].action, "додано");

    filter = {};
    filter.userName = QStringLiteral("петренко");  // names compare as the card file does
    EXPECT_EQ(AuditEntries(db, filter).size(), 2);
    filter.table = QStringLiteral("vidv");
    EXPECT_EQ(AuditEntries(db, filter).size(), 0);
    filter = {};
    filter.patientName = QStringLiteral("натю");
    EXPECT_EQ(AuditEntries(db, filter).size(), 2);
    filter.patientName = QStringLiteral("%");
    EXPECT_EQ(AuditEntries(db, filter).size(), 0) << "a typed % is a letter";

    const Rows printed = AuditPrintRows(card);
    ASSERT_EQ(printed.Count(), 5) << "the viewing alone, then a line per field the card was added with";
    EXPECT_EQ(printed.Value(0, "action").toString(), "переглянуто");
    EXPECT_EQ(printed.Value(1, "kind").toString(), "Картка пацієнта");
    EXPECT_EQ(printed.Value(2, "field").toString(), "pname");
    EXPECT_EQ(printed.Value(2, "after").toString(), "Гнатюк");
    filter = {};
    filter.from = QDateTime::currentDateTime().addSecs(3600);
    EXPECT_EQ(AuditEntries(db, filter).size(), 0);
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// The server's own triggers write the values as the embedded engine's writer does: texts and numbers
// bound as values, each stored text compared with what Qt's compact JSON makes of it.
TEST_P(AuditTest, StoredValuesAreTheSameJsonOnEitherEngine) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    struct Case {
        const char* column;
        QVariant value;
        QJsonValue after;
    };
    auto text = [](const QString& s) { return Case{"tel", s, s}; };
    auto number = [](double d) { return Case{"fordat", d, d == 0 ? QJsonValue(0.0) : QJsonValue(d)}; };
    const Case cases[] = {
        text(QStringLiteral("лапки \" та \\ скісна")),
        text(QStringLiteral("рядок\n\t\x01\x1f\x7f\b\f\r")),
        Case{"tel", QString(QChar(0xFEFF)) + QStringLiteral("з міткою"), QStringLiteral("з міткою")},
        text(QStringLiteral("емодзі 😀 ") + QChar(0x2028)),
        text(QString()),
        number(46000.5), number(250.5), number(0.1), number(-0.0), number(100000), number(1e-05),
        number(0.0001), number(0.00012345), number(-2.5e-7), number(123456.789), number(45000.123456789),
        number(1234567890123.25), number(999999999999999.9), number(9007199254740994.0), number(1e20),
        number(12345678901234567890.0), number(-1.5e300), number(5e-324), number(-123456789.125),
    };
    QHash<QString, QJsonValue> before;
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const qint64 last = Last();
        db.ExecNative("UPDATE pac SET " + column + "=? WHERE pid=1", {c.value});
        const QString stored =
            db.QueryNative(QStringLiteral("SELECT achanges FROM audit WHERE aid>?"), {last}).Value(0, 0).toString();
        const QJsonArray expected{QJsonArray{column, before.value(column, QJsonValue::Null), c.after}};
        EXPECT_EQ(stored, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)))
            << c.value.toString().toStdString();
        before[column] = c.after;
    }
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// A column the upgrade adds is watched from the next installation of the trail on.
TEST_P(AuditTest, AColumnAddedLaterIsTrailedToo) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    db.Exec(QStringLiteral("ALTER TABLE pac ADD COLUMN email VARCHAR(60);"));
    EnableAudit(db);
    const qint64 last = Last();
    db.Exec("UPDATE pac SET email=\"b@example.com\" WHERE pid=1");
    const QList<AuditEntry> written = Since(last);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(Fields(written[0]), "email:>b@example.com");
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditTest, ::testing::ValuesIn(test::kEngines),
                         [](const ::testing::TestParamInfo<Engine>& tested) {
                             return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });
INSTANTIATE_TEST_SUITE_P(File, AuditFileTest, ::testing::Values(Engine::SQLite));

// What only the server is asked: sessions writing at the same moment, clients other than the program.
class AuditServerTest : public AuditTest {
protected:
    QString DatabaseName() const { return server.ConnInfo().section(QStringLiteral("dbname="), 1).section(u' ', 0, 0); }
};

// Each session appends under one lock held to its commit: the second writer waits for the first
// row to be committed and chains to it, instead of chaining to the same row (a fork) or failing.
TEST_P(AuditServerTest, SessionsWritingAtOnceKeepOneChain) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    db.Exec("INSERT INTO pac(pid,pname) VALUES(2,\"Гнатюк\")");
    const qint64 first = Last();

    // One writer holds its transaction open while the other writes.
    Database other;
    OpenOther(other);
    db.ExecNative(QStringLiteral("BEGIN"));
    db.Exec("UPDATE pac SET tel=\"1\" WHERE pid=1");
    std::atomic<bool> written{false};
    std::string failure;
    std::thread second([&] {
        try {
            other.Exec("UPDATE pac SET tel=\"2\" WHERE pid=2");
        } catch (const DbError& e) {
            failure = e.text().toStdString();
        }
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(written) << "the second append waits for the first transaction";
    db.ExecNative(QStringLiteral("COMMIT"));
    second.join();
    EXPECT_EQ(failure, "");

    // Many at once, each statement its own transaction.
    std::vector<std::string> failures(2);
    auto writer = [&](Database& conn, int pid, std::string& failed) {
        try {
            for (int i = 0; i < 25; ++i)
                conn.Exec("UPDATE pac SET tel=\"" + QString::number(i) + "\" WHERE pid=" + QString::number(pid));
        } catch (const DbError& e) {
            failed = e.text().toStdString();
        }
    };
    std::thread a(writer, std::ref(db), 1, std::ref(failures[0]));
    std::thread b(writer, std::ref(other), 2, std::ref(failures[1]));
    a.join();
    b.join();
    EXPECT_EQ(failures, std::vector<std::string>(2));
    EXPECT_EQ(Last(), first + 2 + 50);
    EXPECT_EQ(db.QueryNative(QStringLiteral("SELECT count(*) FROM audit WHERE aid>?"), {first}).Value(0, 0).toInt(), 52)
        << "one row per key, no gaps";
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// The database writes the trail itself: a change made by any client of the server, not only by
// this program, leaves its row, and a case-only change of a case-blind column is a change.
TEST_P(AuditServerTest, AnotherClientsChangeIsTrailedByTheDatabase) {
    db.Exec("INSERT INTO pac(pid,pname,diagnoz) VALUES(1,\"Бондар\",\"карієс\")");
    const qint64 last = Last();
    ASSERT_TRUE(test::ServerCluster::Get().Admin(QStringLiteral("UPDATE pac SET diagnoz = 'Карієс' WHERE pid = 1"),
                                                 DatabaseName()));
    const QList<AuditEntry> written = Since(last);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(Fields(written[0]), "diagnoz:карієс>Карієс");
    EXPECT_EQ(written[0].userName, "");
    EXPECT_EQ(written[0].workstation, "") << "a session that did not name itself";
    EXPECT_EQ(FirstBrokenAuditRow(db), 0);
}

// A row's time is the workstation's, as on the embedded engine, whatever zone the server keeps.
TEST_P(AuditServerTest, RowsCarryTheWorkstationsTimeWhateverTheServersZone) {
    ASSERT_TRUE(test::ServerCluster::Get().Admin(
        QStringLiteral("ALTER DATABASE %1 SET timezone = 'Pacific/Kiritimati'").arg(DatabaseName())));
    Database other;
    OpenOther(other);
    other.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    const QList<AuditEntry> written = AuditEntries(other, {});
    ASSERT_EQ(written.size(), 1);
    EXPECT_LT(qAbs(written[0].when.secsTo(QDateTime::currentDateTime())), 5) << written[0].when.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, AuditServerTest, ::testing::Values(Engine::PostgreSQL));

}  // namespace
}  // namespace orvex
