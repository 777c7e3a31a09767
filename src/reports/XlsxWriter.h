#pragma once

#include <QString>

namespace orvex {

class Workbook;

// Saves a workbook as an .xlsx file in place of `path`. The file is written beside it under
// another name and then put in its place, so a failed save leaves the previous file (or none) and
// never half a workbook. Throws FileError naming the file and the reason.
void SaveXlsx(const Workbook& workbook, const QString& path);

}  // namespace orvex
