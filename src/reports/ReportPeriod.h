#pragma once

#include <QDate>

namespace orvex {

// The period a report covers, as the period dialog chooses it.
enum class PeriodKind { Year = 0, Month = 1, Range = 2, Day = 3 };

struct PeriodChoice {
    PeriodKind kind = PeriodKind::Month;
    int year = 0;
    int month = 1;  // 1–12
    QDate from;     // "З дати"
    QDate to;       // "по дату"
    QDate day;      // "Звіт на дату:"
};

// Both days inclusive.
struct PeriodBounds {
    QDate start;
    QDate end;
};

// A year is 1 January to 31 December; a month its first to its last day (December ends on the 31st,
// February on the 28th or 29th); a range its two days; a day itself.
PeriodBounds BoundsOf(const PeriodChoice& choice);

// The range stays ordered: a start moved past the end drags the end along; an end moved before
// the start drags the start back.
void StartChanged(PeriodChoice& choice);
void EndChanged(PeriodChoice& choice);

}  // namespace orvex
