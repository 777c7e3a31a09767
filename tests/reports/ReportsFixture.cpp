/*
 * Seeds a small practice for the report tests and gives helpers that insert single rows into the
 * same database. SetUp seeds users, patients and one plan entry only after the engine folder is
 * ready, and installs the recording presenter. TearDown removes the presenter before the base
 * teardown, the reverse of SetUp. Visit, Item and Payment build their SQL with the Sql* helpers,
 * so dates, times, texts and money appear in the engine's literal form.
 */
#include "ReportsFixture.h"

#include "core/db/DateNumber.h"

namespace orvex::test {

void ReportsTest::SetUp() {
    EngineFolderTest::SetUp();
    // When the base setup left no usable engine, the fixture stops here, so neither the presenter
    // nor the seed rows are installed.
    if (!Ready()) return;
    InstallReportPresenter(&presenter);
    Seed({
        "INSERT INTO users(uid,uname,upass,rid) VALUES(1,\"Коваленко Олег\",\"\",1)",
        "INSERT INTO users(uid,uname,upass,rid) VALUES(2,\"Бондар Ірина\",\"\",1)",
        "INSERT INTO pac(pid,pname,uid,birth,selo,sex,regdat,adres,tel,formula,fordat,zubstate) "
        "VALUES(1,\"Іваненко Іван\",1,#5/3/1980#,1,1,#1/15/2007#,\"с. Гатне, вул. Садова, 4\",\"067 123 45 67\","
        "\"aNbQ\",#3/12/2007#,\"Зуби інтактні\")",
        "INSERT INTO pac(pid,pname,uid,selo,sex) VALUES(2,\"Петренко Ольга\",2,0,2)",
        "INSERT INTO pac(pid,pname,uid,selo,sex) VALUES(3,\"Сидоренко Марія\",1,0,0)",
        "INSERT INTO plan(dat,pid,typ,ptext) VALUES(#4/10/2007#,1,\"Терапія\",\"Пломбування 36\")",
    });
}

void ReportsTest::TearDown() {
    // Cleared before the base teardown, undoing SetUp in reverse order.
    InstallReportPresenter(nullptr);
    EngineFolderTest::TearDown();
}

qint64 ReportsTest::Visit(int pid, const QDate& day, const QString& time, const QString& diag,
                          const QString& likuv, double sum, const QString& skargy, const QString& anamnez) {
    // The time is hours without a leading zero and two-digit minutes, such as "9:05"; a string of
    // any other shape gives an invalid QTime.
    const QTime t = QTime::fromString(time, QStringLiteral("H:mm"));
    db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,vtime,diag,likuv,sum,skargy,anamnez) "
                           "VALUES(%1,%2,%3,%4,%5,%6,%7,%8)")
                .arg(pid)
                .arg(SqlDate(day), SqlTime(t), SqlText(diag), SqlText(likuv), SqlMoney(Money::fromDouble(sum)),
                     SqlText(skargy), SqlText(anamnez)));
    // The id the database gave the new visit, which is what Item expects as its vid.
    return db.LastInsertId();
}

void ReportsTest::Item(qint64 vid, int fid, double cnt) {
    // QString::arg(double) writes a fractional count such as 1.5 with a point, whatever the
    // locale.
    db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,%2,%3)").arg(vid).arg(fid).arg(cnt));
}

void ReportsTest::Payment(int pid, double paid, double discount, const QDate& day) {
    db.Exec(QStringLiteral("INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(%1,%2,%3,%4)")
                .arg(pid)
                .arg(SqlMoney(Money::fromDouble(paid)), SqlMoney(Money::fromDouble(discount)), SqlDate(day)));
}

}  // namespace orvex::test
