/*
 * Fills the catalogue from every row of f39 after its leading none entry, so table row r lands at
 * index r + 1 of codes, names and forms alike, keeping the three lists parallel.
 */
#include "templates/ReportCatalogue.h"

#include "core/db/Database.h"

namespace orvex {

ReportCatalogue ReadReportCatalogue(Database& db) {
    ReportCatalogue catalogue{{QStringLiteral("0")}, {QStringLiteral("- відсутня -")}, {QStringLiteral("- відсутній -")}};
    const Rows rows = db.Query(QStringLiteral("SELECT * FROM f39"));
    for (int r = 0; r < rows.Count(); ++r) {
        catalogue.codes.append(rows.Value(r, QStringLiteral("id")).toString());
        catalogue.names.append(rows.Value(r, QStringLiteral("name")).toString());
        catalogue.forms.append(rows.Value(r, QStringLiteral("forma")).toString());
    }
    return catalogue;
}

}  // namespace orvex
