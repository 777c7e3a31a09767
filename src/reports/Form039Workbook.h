#pragma once

#include <QString>
#include <QStringList>

#include "reports/Form039.h"
#include "reports/Workbook.h"

namespace orvex {

// The header of a form 039 workbook: institution codes and name, the doctor (empty for all
// doctors) and the period as the form states it.
struct F39Header {
    QString zkud;
    QString edrpou;
    QString zaklad;
    QString doctor;
    QString periodText;
};

// "І - півріччя", "ІІ - півріччя".
const QStringList& HalfYearChoices();
// "за березень місяць 2024 р.", "за ІІ - півріччя 2024 р.", "за 2024 р." (kind as Form039Period).
QString Form039PeriodText(int kind, int year, int monthOrHalf);

// First rows of the day pairs on each side, and the totals rows.
constexpr int kF39Side1FirstRow = 15;
constexpr int kF39Side2FirstRow = 6;
constexpr int kF39Side1TotalRow = kF39Side1FirstRow + 62;
constexpr int kF39Side2TotalRow = kF39Side2FirstRow + 62;

// Draws form 039-2/o on two sheets (side 1 and side 2) and writes the counted amounts into it:
// in a month a row pair for each day with work, otherwise one pair for the whole period.
Workbook Form039Workbook(const F39Table& table, const F39Period& period, const F39Header& header);

// The header as the settings give it (ZKUD, EDRPOU, ZAKLAD), with the doctor and period text.
F39Header Form039HeaderFromSettings(const QString& doctor, const QString& periodText);
// Where the workbook is written: config/f039.xlsx of the program folder.
QString Form039WorkbookPath();

}  // namespace orvex
