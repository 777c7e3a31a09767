/*
 * Turns a period choice into inclusive start and end days and keeps a range ordered while either
 * end is edited.
 */
#include "reports/ReportPeriod.h"

namespace orvex {

PeriodBounds BoundsOf(const PeriodChoice& c) {
    switch (c.kind) {
    case PeriodKind::Day:
        return {c.day, c.day};
    case PeriodKind::Range:
        return {c.from, c.to};
    case PeriodKind::Month: {
        const QDate first(c.year, c.month, 1);
        // The last day is the first of the next month less one day; for example, February 2024
        // ends on 29 February.
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodKind::Year:
        // Year, and any value outside the listed kinds, falls through to the whole year after the
        // switch.
        break;
    }
    return {QDate(c.year, 1, 1), QDate(c.year, 12, 31)};
}

void StartChanged(PeriodChoice& c) {
    // Equal days are left as they are.
    if (c.to < c.from) c.to = c.from;
}

void EndChanged(PeriodChoice& c) {
    if (c.to < c.from) c.from = c.to;
}

}  // namespace orvex
