#pragma once

#include <QString>
#include <functional>

namespace orvex {

// Opens a written workbook in the desktop's spreadsheet program; false when none could be
// started. Tests put their own opener in place.
bool OpenWorkbook(const QString& path);
using WorkbookOpenerHook = std::function<bool(const QString& path)>;
// Replaces the opener; an empty one restores the desktop's.
void SetWorkbookOpener(WorkbookOpenerHook opener);

// Where a written workbook is, as the form window shows it after every writing.
QString WorkbookWrittenText(const QString& path);
// What the user is told when the written workbook could not be opened.
QString WorkbookNotOpenedText(const QString& path);

}  // namespace orvex
