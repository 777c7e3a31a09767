/*
 * Builds the SQL text behind the printed reports by joining fixed lines with newlines, splicing
 * dates in through SqlDate and ids as numbers. The period, doctor and patient conditions each sit
 * on a line of their own. A missing doctor filter leaves an empty line rather than dropping the
 * line, so one kind of statement always has the same number of lines. Payments and work are
 * grouped per uid, and Info37Sql unions five tagged counts into one result.
 */
#include "reports/ReportQueries.h"

#include "core/Fmt.h"

namespace orvex {
namespace {

// Takes the list by value so callers can pass a braced list of literals and concatenations; an
// empty entry still adds its line break.
QString Lines(QStringList lines) {
    return lines.join(u'\n');
}

// For doctor 3 this yields "AND (users.uid=3)", which continues the date condition of the WHERE
// clause; with no doctor the line is empty and the filter falls away.
QString DoctorLine(std::optional<int> doctor) {
    return doctor ? QStringLiteral("AND (users.uid=%1)").arg(*doctor) : QString();
}

}  // namespace

// Payment rows whose date lies in [start, end], both ends included, with the patient's id, name,
// amount and discount.
QString FinQuerySql(const QDate& start, const QDate& end, std::optional<int> doctor) {
    return Lines({QStringLiteral("SELECT pac.pid, pac.pname, payments.pcnt, payments.znyzhka"),
                  QStringLiteral("FROM payments, pac, users"),
                  QStringLiteral("WHERE (payments.pid=pac.pid) AND (users.uid=pac.uid) AND"),
                  "(payments.pdat>=" + SqlDate(start) + ") AND (payments.pdat<=" + SqlDate(end) + ")",
                  DoctorLine(doctor)});
}

// A one-day range: the same day bounds both sides, so only visits dated that day are returned.
QString LikQuerySql(const QDate& day, std::optional<int> doctor) {
    return Lines({QStringLiteral("SELECT pac.pname, users.uname, vidv.likuv, vidv.vtime"),
                  QStringLiteral("FROM pac, vidv, users"),
                  QStringLiteral("WHERE (vidv.pid=pac.pid) AND (users.uid=pac.uid) AND"),
                  "(vidv.vdate>=" + SqlDate(day) + ") AND (vidv.vdate<=" + SqlDate(day) + ")",
                  DoctorLine(doctor)});
}

QString Query037Sql(const QDate& day, std::optional<int> doctor) {
    return Lines({QStringLiteral("SELECT pac.pname, pac.birth, pac.selo ,vidv.*"),
                  QStringLiteral("FROM vidv, pac, users"),
                  QStringLiteral("WHERE (vidv.pid=pac.pid) AND (pac.uid=users.uid) AND"),
                  "(vidv.vdate>=" + SqlDate(day) + ") AND (vidv.vdate<=" + SqlDate(day) + ")",
                  DoctorLine(doctor)});
}

// With a doctor the middle line restricts users to that uid; without one it is empty and all users
// come back ordered by name.
QString UsersQuerySql(std::optional<int> doctor) {
    return Lines({QStringLiteral("SELECT uid, uname FROM users"),
                  doctor ? QStringLiteral("WHERE users.uid=%1").arg(*doctor) : QString(),
                  QStringLiteral("ORDER BY uname;")});
}

// One row per uid with the summed payments, summed discounts and number of payments in the period;
// the empty entry stands where the filtered statements carry their doctor line.
QString PaymentsQuerySql(const QDate& start, const QDate& end) {
    return Lines({QStringLiteral("SELECT users.uid, sum([payments].[pcnt]) AS psum, sum([payments].[znyzhka]) AS "
                                 "zn, count([payments].[payid]) AS pcnt"),
                  QStringLiteral("FROM users, payments,pac"),
                  QStringLiteral("WHERE ([payments].[pid]=[pac].[pid]) AND ([pac].[uid]=[users.uid])"),
                  "AND (payments.pdat>=" + SqlDate(start) + ") AND (payments.pdat<=" + SqlDate(end) + ")",
                  QString(), QStringLiteral("GROUP BY users.uid"), QStringLiteral("ORDER BY users.uid")});
}

QString WorkQuerySql(const QDate& start, const QDate& end) {
    return Lines({QStringLiteral("SELECT users.uid, sum([vidv].[sum]) AS vsum, count([vidv].[vid]) AS vcnt"),
                  QStringLiteral("FROM users, vidv,pac"),
                  QStringLiteral("WHERE ([vidv].[pid]=[pac].[pid]) AND ([pac].[uid]=[users.uid])"),
                  "AND (vidv.vdate>=" + SqlDate(start) + ") AND (vidv.vdate<=" + SqlDate(end) + ")", QString(),
                  QStringLiteral("GROUP BY users.uid"), QStringLiteral("ORDER BY users.uid")});
}

QString VidvQuerySql(int pid) {
    return Lines({QStringLiteral("SELECT * FROM vidv"), QStringLiteral("WHERE vidv.pid=%1").arg(pid),
                  QStringLiteral("ORDER BY vidv.vdate")});
}

QString PlanQuerySql(int pid) {
    return Lines({QStringLiteral("SELECT * FROM [plan]"), QStringLiteral("WHERE plan.pid=%1").arg(pid),
                  QStringLiteral("ORDER BY [plan].[dat]")});
}

QString PatientCardSql(int pid) {
    return QStringLiteral("SELECT pac.*, users.uname FROM pac LEFT JOIN users ON users.uid=pac.uid WHERE pac.pid=%1")
        .arg(pid);
}

// Each branch returns one row: a count or sum plus a constant typ tag, so a reader tells the rows
// apart by typ; in SQL a sum over no rows gives NULL, while a count gives 0.
QString Info37Sql(qint64 vid, qint64 pid, const QDate& day) {
    const QString v = QString::number(vid);
    return Lines({"SELECT count(zvit.zid), 11 AS typ FROM zvit WHERE (zvit.vid=" + v +
                      ") AND ((zvit.fid=7) OR (zvit.fid=8))",
                  QStringLiteral("UNION ALL"),
                  "SELECT count(zvit.zid), 13 AS typ FROM zvit WHERE (zvit.vid=" + v + ") AND (zvit.fid=43)",
                  QStringLiteral("UNION ALL"),
                  "SELECT count(zvit.zid), 12 AS typ FROM zvit WHERE (zvit.vid=" + v + ") AND (zvit.fid=40)",
                  QStringLiteral("UNION ALL"),
                  "SELECT sum(zvit.cnt), 14 AS typ FROM zvit WHERE (zvit.vid=" + v + ") AND (zvit.fid=51)",
                  QStringLiteral("UNION ALL"),
                  "SELECT count(vidv.vid), 5 AS typ FROM vidv WHERE (vidv.pid=" + QString::number(pid) +
                      ") AND (vidv.vdate<=" + SqlDate(day) + ")"});
}

}  // namespace orvex
