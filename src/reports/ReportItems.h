#pragma once

#include <QString>

namespace orvex {

// The report items of a visit as the report-items editor adds them by hand.

QString ReportCodesSql();  // the report codes with their names and forms, by code
// Codes 40, 43, 46 and 51 count labour units (or sanitations) and are asked for their amount.
bool CountsLabourUnits(int code);
QString AddReportItemByHandSql(int vid, int code, double amount);

}  // namespace orvex
