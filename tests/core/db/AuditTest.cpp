#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/Errors.h"
#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

class AuditTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        SetAuditActor(db, 7, QStringLiteral("Петренко"), QStringLiteral("крісло-2"));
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

};

// Each statement below, made through plain SQL on the program's connection, leaves exactly the rows
// listed: table, key, patient, action and the changed fields (old > new) as a reader sees them.
TEST_F(AuditTest, EveryChangeOfARecordLeavesItsRow) {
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

TEST_F(AuditTest, RowSetPostWritesOnlyTheChangedFieldsAndCountsStayTheStatementsOwn) {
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
TEST_F(AuditTest, StoredChangesAreCompactJsonOfTheValues) {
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
TEST_F(AuditTest, TheInsertedRecordStaysTheLastInsertedAndEveryRowIsWritten) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(40,\"Бондар\")");
    EXPECT_EQ(db.LastInsertId(), 40);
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
TEST_F(AuditTest, RowsCarryTheUserLoggedInWhenTheyWereWritten) {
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

TEST_F(AuditTest, NoChangeWithoutItsRow) {
    db.Exec("INSERT INTO pac(pid,pname) VALUES(1,\"Бондар\")");
    db.ExecNative(QStringLiteral("DROP TABLE audit"));
    EXPECT_THROW(db.Exec("UPDATE pac SET pname=\"Інший\" WHERE pid=1"), DbError);
    EXPECT_EQ(db.Query("SELECT pname FROM pac WHERE pid=1").Value(0, 0).toString(), "Бондар");

    // The next opening of the file brings the table back.
    db.Open(Path("data/data.base"));
    EXPECT_EQ(db.Exec("UPDATE pac SET pname=\"Інший\" WHERE pid=1"), 1);
    EXPECT_EQ(AuditEntries(db, {}).size(), 1);
}

TEST_F(AuditTest, ChainNamesTheFirstAlteredInsertedOrRemovedRow) {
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
        db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS temp.saved"));
        db.ExecNative(QStringLiteral("CREATE TEMP TABLE saved AS SELECT * FROM audit"));
        db.ExecNative(QString::fromUtf8(c.tamper));
        EXPECT_EQ(FirstBrokenAuditRow(db), c.named) << c.what;
        db.ExecNative(QStringLiteral("DELETE FROM audit"));
        db.ExecNative(QStringLiteral("INSERT INTO audit SELECT * FROM temp.saved"));
        EXPECT_EQ(FirstBrokenAuditRow(db), 0) << c.what;
    }
}

// Two workstations on one file: each change takes the file's write lock with its row, so the rows of
// both interleave in one unbroken chain, each under its own user.
TEST_F(AuditTest, TwoWorkstationsWritingOneFileKeepOneChain) {
    Database other;
    other.Open(Path("data/data.base"));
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

TEST_F(AuditTest, ReadingAHistoryIsWrittenAndFiltersSelect) {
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

}  // namespace
}  // namespace orvex
