/*
 * Builds the plan list statement and the plan type filter, reads the plan types in use, and words
 * the deletion question.
 */
#include "patients/Plans.h"

#include "core/db/Database.h"

namespace orvex {

QString PlanListSql(int pid) {
    return QStringLiteral("SELECT * FROM [plan]\nWHERE [plan].[pid]=") + QString::number(pid) +
           QStringLiteral("\nORDER BY [plan].[dat]");
}

QStringList PlanTypes(Database& db) {
    const Rows rows = db.Query(QStringLiteral("SELECT DISTINCT [plan].[typ] FROM [plan] ORDER BY [typ]"));
    QStringList types;
    for (int r = 0; r < rows.Count(); ++r) {
        const QString type = rows.Value(r, 0).toString();
        // Types come sorted; an empty or null typ reads as an empty string and is dropped.
        if (!type.isEmpty()) types.append(type);
    }
    return types;
}

QString PlanTypeFilter(const QString& type) {
    // An empty type means no filter, so every plan is shown.
    if (type.isEmpty()) return {};
    // The filter quotes with apostrophes; one inside the type is doubled.
    return "typ='" + QString(type).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString PlanDeleteQuestion(const QDate& day) {
    return QStringLiteral("Ви дійсно бажаєте видалити план на %1 ?")
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
}

}  // namespace orvex
