#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvex {

// The statements behind the printed reports. Each is kept as its lines, and a print replaces the
// lines that carry the period, the doctor or the patient; doctor: a user's uid, or none for all.

QString FinQuerySql(const QDate& start, const QDate& end, std::optional<int> doctor);
QString LikQuerySql(const QDate& day, std::optional<int> doctor);
QString Query037Sql(const QDate& day, std::optional<int> doctor);
QString UsersQuerySql(std::optional<int> doctor);
QString PaymentsQuerySql(const QDate& start, const QDate& end);
QString WorkQuerySql(const QDate& start, const QDate& end);
QString VidvQuerySql(int pid);
QString PlanQuerySql(int pid);
QString PatientCardSql(int pid);  // the patient's row with the doctor's name
// The counts one journal row needs: anaesthesia (typ 11), sanitation (12 and 13), labour units
// (14) and the patient's visits up to the day (5).
QString Info37Sql(qint64 vid, qint64 pid, const QDate& day);

}  // namespace orvex
