#pragma once

#include <QString>

#include "core/db/Rows.h"

namespace orvex {

class Database;

// The report items of a visit as the report-items editor adds them by hand.

QString ReportCodesSql();  // the report codes with their names and forms, by code
// Codes 40, 43, 46 and 51 count labour units (or sanitations) and are asked for their amount.
bool CountsLabourUnits(int code);
QString AddReportItemByHandSql(int vid, int code, double amount);

Rows ReportCodes(Database& db);
void AddReportItemByHand(Database& db, int vid, int code, double amount);

}  // namespace orvex
