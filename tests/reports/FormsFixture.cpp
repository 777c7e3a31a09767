/*
 * Builds test data for the form counts through plain INSERT statements on the fixture's db.
 * Patient numbers patients from m_nextPid, which starts at 9000 and rises by one per call. Visit
 * lets the database pick the visit id and returns it. Item and VisitWithItem hang report items
 * (zvit rows) on that id.
 */
#include "FormsFixture.h"

#include "core/Fmt.h"

namespace orvex::test {

int FormsTest::Patient(int doctor, const QDate& birth, bool village) {
    // The pid comes from the fixture's own counter, not the database, so the ids of consecutive
    // patients are predictable within one test.
    const int pid = m_nextPid++;
    db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,birth,selo) VALUES(%1,%2,%3,%4,%5)")
                .arg(pid)
                .arg(SqlText(QStringLiteral("Пацієнт %1").arg(pid)))
                .arg(doctor)
                .arg(birth.isValid() ? SqlDate(birth) : QStringLiteral("Null"))
                .arg(village ? QStringLiteral("true") : QStringLiteral("false")));
    return pid;
}

int FormsTest::Visit(int pid, const QDate& day, bool first) {
    // The visit time is a fixed literal, since the form counts only look at vdate, pid and perv.
    db.Exec(QStringLiteral("INSERT INTO vidv(vdate,vtime,pid,perv) VALUES(%1,#12/30/1899 10:0:0#,%2,%3)")
                .arg(SqlDate(day))
                .arg(pid)
                .arg(first ? QStringLiteral("true") : QStringLiteral("false")));
    return int(db.LastInsertId());
}

void FormsTest::Item(int vid, int code, double amount) {
    db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,%2,%3)")
                .arg(vid)
                .arg(code)
                .arg(CommaToPoint(QString::number(amount))));
}

int FormsTest::VisitWithItem(int pid, const QDate& day, int code, double amount, bool first) {
    // The visit must be inserted first, because its generated id is the foreign key of the item.
    const int vid = Visit(pid, day, first);
    Item(vid, code, amount);
    return vid;
}

}  // namespace orvex::test
