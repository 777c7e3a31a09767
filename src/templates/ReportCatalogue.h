#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

class Database;

// The report codes (f39) as the treatment menu editor offers them: three parallel lists, a "none"
// entry first ("0", "- відсутня -", "- відсутній -").
struct ReportCatalogue {
    QStringList codes;
    QStringList names;
    QStringList forms;

    int IndexOf(const QString& code) const { return int(codes.indexOf(code)); }  // -1 when absent
};

ReportCatalogue ReadReportCatalogue(Database& db);

}  // namespace orvex
