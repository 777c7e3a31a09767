/*
 * Builds the SQL that lists report codes and adds a report item to a visit by hand, and runs it on
 * a Database.
 */
#include "reports/ReportItems.h"

#include "core/db/Database.h"

namespace orvex {

QString ReportCodesSql() {
    return QStringLiteral("SELECT * FROM f39 ORDER BY f39.id");
}

bool CountsLabourUnits(int code) {
    // Exactly four codes ask for an amount.
    return code == 40 || code == 43 || code == 46 || code == 51;
}

QString AddReportItemByHandSql(int vid, int code, double amount) {
    return QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(%1,%2,%3)")
        .arg(vid)
        .arg(code)
        .arg(QString::number(amount, 'g', 15));
}

Rows ReportCodes(Database& db) {
    return db.Query(ReportCodesSql());
}

void AddReportItemByHand(Database& db, int vid, int code, double amount) {
    db.Exec(AddReportItemByHandSql(vid, code, amount));
}

}  // namespace orvex
