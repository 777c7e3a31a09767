#pragma once

#include "reports/Form20.h"
#include "reports/Form20Settings.h"
#include "reports/Workbook.h"

namespace orvex {

// Draws form 20 (the title page on sheet 1, tables 4600–4604 on sheet 2) and writes the
// counted values and the kept data into it.
Workbook Form20Workbook(const F20Values& values, const F20Data& data, int year);

// Where the workbook is written: config/f20.xlsx of the program folder.
QString Form20WorkbookPath();

// Rows of sheet 2 that receive A1 (A1–A21 follow) and P1 (P1–P10, then P12–P14); column 8.
constexpr int kF20FirstARow = 18;
constexpr int kF20FirstPRow = 42;

}  // namespace orvex
