#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvex {

class Database;

// A patient's treatment plans.

// The plan list: three lines, the second naming the patient.
QString PlanListSql(int pid);
// The plan types used so far, empty ones skipped, in order.
QStringList PlanTypes(Database& db);
QString PlanTypeFilter(const QString& type);  // "typ='x'"; empty for "Усі"
QString PlanDeleteQuestion(const QDate& day);  // "Ви дійсно бажаєте видалити план на 02.04.2007 ?"

}  // namespace orvex
