/*
 * Builds and runs the patient search. kPlaces holds one entry per search place, indexed like
 * SearchPlace, naming the column searched, an optional table joined to pac and the extra result
 * column inf. PlaceAt maps any index to an entry, and PatientSearchSql joins that entry, the
 * escaped text and the optional doctor into one statement of three SELECTs linked by UNION ALL.
 * PatientSearch only runs that statement.
 */
#include "patients/PatientSearch.h"

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

namespace {

// One search place; the entries are read by index, so they must stay in the order of SearchPlace.
struct Place {
    const char* name;
    const char* table;   // the table joined to pac, or none for the patient's own columns
    const char* column;  // the column searched
    // Spliced after the fixed select list with its own leading comma, so an empty string adds no
    // column at all.
    const char* inf;     // the extra result column
    const char* infTitle;
};

const Place kPlaces[kSearchPlaceCount] = {
    {"П.І.Б пацієнта", nullptr, "[pac].[pname]", "", "Коментар"},
    {"Нотатки про пацієнта", nullptr, "[pac].[notes]", ", [pac].[notes] AS inf", "Нотатки про пацієнта"},
    {"Фотографіях", "photos", "[photos].[descript]", ", [photos].[descript] AS inf", "Коментар до фото"},
    {"Скаргах", "vidv", "[vidv].[skargy]", ", [vidv].[vdate] AS inf", "Дата відвідування"},
    {"Об'єктивному стані", "vidv", "[vidv].[anamnez]", ", [vidv].[vdate] AS inf", "Дата відвідування"},
    {"Діагнозах", "vidv", "[vidv].[diag]", ", [vidv].[vdate] AS inf", "Дата відвідування"},
    {"Лікуванні", "vidv", "[vidv].[likuv]", ", [vidv].[vdate] AS inf", "Дата відвідування"},
    {"Плані лікування", "plan", "[plan].[ptext]", ", [plan].[ptext] AS inf", "План лікування"},
};

// An index outside 0..kSearchPlaceCount-1 falls back to the name search: PlaceAt(9) and
// PlaceAt(-1) both give kPlaces[0].
const Place& PlaceAt(int place) {
    return kPlaces[place >= 0 && place < kSearchPlaceCount ? place : 0];
}

}  // namespace

const QStringList& SearchPlaceNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const Place& p : kPlaces) list << QString::fromUtf8(p.name);
        return list;
    }();
    return names;
}

QString SearchInfoTitle(int place) {
    return QString::fromUtf8(PlaceAt(place).infTitle);
}

QString ContainsPattern(const QString& text) {
    // Without a wildcard character the text is only wrapped in percent signs and no ESCAPE clause
    // is added: "ab" gives %ab%.
    if (!text.contains(u'%') && !text.contains(u'_')) return SqlText(u'%' + text + u'%');
    // The backslash escapes, so it is escaped itself first.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    // Example: "5_%" becomes %5\_\%% followed by the ESCAPE clause, so both characters match only
    // themselves.
    return SqlText(u'%' + escaped + u'%') + QStringLiteral(" ESCAPE \"\\\"");
}

QString PatientSearchSql(int place, const QString& text, const QString& doctor) {
    const Place& p = PlaceAt(place);
    const QString inf = QString::fromUtf8(p.inf);
    const QString table = p.table ? QStringLiteral(", [%1]").arg(QString::fromUtf8(p.table)) : QString();

    // One condition string is shared by all three SELECTs, so the doctor, the join and the LIKE
    // test filter each part alike.
    QString conditions;
    if (!doctor.isEmpty()) conditions += QStringLiteral(" AND ([users].[uname]=") + SqlText(doctor) + u')';
    if (p.table)
        conditions += QStringLiteral(" AND ([pac].[pid]=[%1].[pid])").arg(QString::fromUtf8(p.table));
    conditions += QStringLiteral(" AND ") + QString::fromUtf8(p.column) + QStringLiteral(" LIKE ") +
                  ContainsPattern(text);

    const QString inGroups =
        QStringLiteral(
            "SELECT [pac].[pid], [pac].[arch], [pac].[uid], [pac].[pname], [groups].[gname], "
            "[users].[uname]") +
        inf + QStringLiteral(" FROM [pac], [groups], [users]") + table +
        QStringLiteral(" WHERE ([pac].[arch]=[groups].[gid]) AND ([pac].[uid]=[users].[uid])") + conditions;
    // Rows with arch 0 or 1 are selected without the groups join and get a fixed arch value and
    // caption as gname, so their columns line up with the first SELECT.
    const auto fixedGroup = [&](int arch, const QString& name) {
        return QStringLiteral("SELECT [pac].[pid], ") + SqlText(QString::number(arch)) +
               QStringLiteral(" AS arch, [pac].[uid], [pac].[pname], ") + SqlText(name) +
               QStringLiteral(" AS gname, [users].[uname]") + inf + QStringLiteral(" FROM [pac], [users]") +
               table + QStringLiteral(" WHERE ([pac].[arch]=%1) AND ([pac].[uid]=[users].[uid])").arg(arch) +
               conditions;
    };
    // ORDER BY pname sorts the whole union, not only the last SELECT.
    return inGroups + QStringLiteral("\nUNION ALL\n") + fixedGroup(0, QStringLiteral("Загальна")) +
           QStringLiteral("\nUNION ALL\n") + fixedGroup(1, QStringLiteral("Архів")) +
           QStringLiteral("\nORDER BY pname");
}

Rows PatientSearch(Database& db, int place, const QString& text, const QString& doctor) {
    return db.Query(PatientSearchSql(place, text, doctor));
}

}  // namespace orvex
