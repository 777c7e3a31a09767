#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvex {

class Database;

// Treatment plans, the reference book of firms and colleagues, and the patient's note.

// The plan list: three lines, the second naming the patient.
QString PlanListSql(int pid);
// The plan types used so far, empty ones skipped, in order.
QStringList PlanTypes(Database& db);
QString PlanTypeFilter(const QString& type);  // "typ='x'"; empty for "Усі"
QString PlanDeleteQuestion(const QDate& day);  // "Ви дійсно бажаєте видалити план на 02.04.2007 ?"

// The reference book: firms or colleagues, by name.
QString ReferenceListSql(bool firms);

// The most characters a patient's note holds.
constexpr int kNoteLength = 50;

}  // namespace orvex
