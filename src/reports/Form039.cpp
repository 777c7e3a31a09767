/*
 * Counts a dentist's daily-record figures into a table of report codes by day slots. Form039Period
 * fixes the inclusive date range and whether each day gets a slot of its own. The two statement
 * builders select the visit counts and the report items of that range, optionally only for one
 * doctor's patients. CountForm039 runs the visit counts first, adding each count under its typ
 * code. It then feeds every item through AddForm039Item, which may spread one item over several
 * codes.
 */
#include "reports/Form039.h"

#include <QStringList>
#include <cmath>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {
namespace {

// These match the dimensions of F39Table::amount; InTable checks every write against them.
constexpr int kCodes = 56;
constexpr int kSlots = 32;

// Slot 0 is never written: slots start at 1, the first day of a month.
bool InTable(int code, int slot) {
    return code >= 0 && code < kCodes && slot >= 1 && slot < kSlots;
}

void Add(F39Table& table, int code, int slot, Money amount) {
    if (InTable(code, slot)) table.amount[code][slot] += amount;
}

// One whole unit in Money's fixed-point scale, so an item can be counted as 1 whatever its amount.
const Money kOne{Money::kScale};

}  // namespace

// A month runs from its first to its last day, e.g. month 2 of 2024 gives 1 to 29 February. Months
// are clamped to 1–12, a half other than 2 means the first, and any kind but 0 or 1 gives the
// whole year.
F39Period Form039Period(int kind, int year, int monthOrHalf) {
    switch (kind) {
        case 0: {
            const int month = qBound(1, monthOrHalf, 12);
            const QDate start(year, month, 1);
            return {start, start.addMonths(1).addDays(-1), true};
        }
        case 1:
            if (monthOrHalf == 2) return {QDate(year, 7, 1), QDate(year, 12, 31), false};
            return {QDate(year, 1, 1), QDate(year, 6, 30), false};
        default:
            return {QDate(year, 1, 1), QDate(year, 12, 31), false};
    }
}

// Monthly slots are the day of the month, so they rely on the period starting on day 1.
int Form039Slot(const F39Period& period, const QDate& day) {
    return period.monthly ? day.day() : 1;
}

// Unions four counts grouped per visit day, each tagged with the code it adds to: 3 all visits, 4
// first visits, 55 first visits of patients with pac.selo set, and 5 first visits where visit date
// minus birth date is under 6574 days. With a doctor, every part joins pac and keeps only that
// doctor's patients.
QString Form039VisitCountSql(const F39Period& period, int doctor) {
    const QString s = SqlDate(period.start);
    const QString e = SqlDate(period.end);
    const QString range = QStringLiteral("(vidv.vdate>=") + s + QStringLiteral(") AND (vidv.vdate<=") + e + u')';
    QStringList parts;
    if (doctor >= 0) {
        const QString own = QStringLiteral("(vidv.pid=pac.pid) AND (pac.uid=") + QString::number(doctor) +
                            QStringLiteral(") AND ");
        parts << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 3 AS typ FROM vidv,pac WHERE ") + own +
                     range + QStringLiteral(" GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 4 AS typ FROM vidv,pac WHERE ") + own +
                     range + QStringLiteral(" AND (vidv.perv=true) GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 55 AS typ FROM vidv,pac WHERE ") + own +
                     range + QStringLiteral(" AND (vidv.perv=true) AND (pac.selo=true) GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, Count(vidv.vid) AS [Count-vid], 5 AS typ FROM vidv, pac "
                                "WHERE (pac.uid=") +
                     QString::number(doctor) + QStringLiteral(") AND (((vidv.vdate)>=") + s +
                     QStringLiteral(" And (vidv.vdate)<=") + e +
                     QStringLiteral(") AND ((vidv.pid)=[pac].[pid]) AND ((vidv.perv)=True) AND "
                                    "(([vidv].[vdate]-[pac].[birth])<6574))\nGROUP BY vidv.vdate");
    } else {
        parts << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 3 AS typ FROM vidv WHERE ") + range +
                     QStringLiteral(" GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 4 AS typ FROM vidv WHERE ") + range +
                     QStringLiteral(" AND (vidv.perv=true) GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, count(vidv.vid), 55 AS typ FROM vidv, pac WHERE "
                                "(vidv.pid=pac.pid) AND ") +
                     range + QStringLiteral(" AND (vidv.perv=true) AND (pac.selo=true) GROUP BY vdate")
              << QStringLiteral("SELECT vidv.vdate, Count(vidv.vid) AS [Count-vid], 5 AS typ FROM vidv, pac "
                                "WHERE (((vidv.vdate)>=") +
                     s + QStringLiteral(" And (vidv.vdate)<=") + e +
                     QStringLiteral(") AND ((vidv.pid)=[pac].[pid]) AND ((vidv.perv)=True) AND "
                                    "(([vidv].[vdate]-[pac].[birth])<6574))\nGROUP BY vidv.vdate");
    }
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

// Selects date, item code, item amount and birth date per report item, keeping codes 2–54 and 60;
// the date repeats as a fifth column that the counting does not read.
QString Form039ItemSql(const F39Period& period, int doctor) {
    const QString own = doctor >= 0 ? QStringLiteral("(pac.uid=") + QString::number(doctor) + QStringLiteral(") AND ")
                                    : QString();
    return QStringLiteral("SELECT vidv.vdate, zvit.fid, zvit.cnt, pac.birth, vidv.vdate FROM pac, vidv, zvit "
                          "WHERE (vidv.pid=pac.pid) AND ") +
           own +
           QStringLiteral("(vidv.vid=zvit.vid) AND ((zvit.fid<55) OR (zvit.fid=60)) AND (zvit.fid>1) AND "
                          "(vidv.vdate>=") +
           SqlDate(period.start) + QStringLiteral(") AND (vidv.vdate<=") + SqlDate(period.end) + u')';
}

void AddForm039Item(F39Table& t, int code, int slot, Money a, bool child) {
    if (code == 60) code = 39;  // implantation is one of the "other" operations here
    // The range check uses the code as given, before the age remapping below.
    if (!InTable(code, slot)) return;
    // Some codes are split by age or also feed other codes: code 43 for a child with amount 2 adds
    // 1 to 40, 2 to 52, 1 to 46 and 2 to 54; for an adult the last two go to 43 and 53 instead.
    switch (code) {
        case 30:
            Add(t, child ? 32 : 30, slot, a);
            return;
        case 41:
        case 42:
            Add(t, child ? code + 3 : code, slot, a);
            return;
        case 40:
            Add(t, 40, slot, kOne);
            Add(t, 52, slot, a);
            return;
        case 43:
            Add(t, 40, slot, kOne);
            Add(t, 52, slot, a);
            Add(t, child ? 46 : 43, slot, kOne);
            Add(t, child ? 54 : 53, slot, a);
            return;
        case 46:
            Add(t, 46, slot, kOne);
            Add(t, 54, slot, a);
            Add(t, 40, slot, kOne);
            Add(t, 52, slot, a);
            return;
        default:
            Add(t, code, slot, a);
            return;
    }
}

F39Table CountForm039(Database& db, const F39Period& period, int doctor) {
    return CountForm039(db, period, doctor, {});
}

F39Table CountForm039(Database& db, const F39Period& period, int doctor,
                      const std::function<void(int)>& progress) {
    const auto step = [&progress](int percent) {
        if (progress) progress(percent);
    };
    // Value-initialised, so every amount starts at zero.
    F39Table table{};
    step(2);
    const auto slotOf = [&period](double day) { return Form039Slot(period, DateOfNumber(day)); };

    const Rows visits = db.Query(Form039VisitCountSql(period, doctor));
    step(10);
    for (int r = 0; r < visits.Count(); ++r) {
        if (visits.IsNull(r, 0)) continue;
        const int typ = visits.Value(r, 2).toInt();
        // A count of 3 becomes Money 3.00, the same scale as the item amounts.
        Add(table, typ, slotOf(visits.Value(r, 0).toDouble()), Money{visits.Value(r, 1).toLongLong() * Money::kScale});
    }
    step(20);

    const Rows items = db.Query(Form039ItemSql(period, doctor));
    step(30);
    const int n = items.Count();
    int shown = 30;
    for (int r = 0; r < n; ++r) {
        // Rows without a date or a code are skipped, but they still advance the progress.
        if (!items.IsNull(r, 0) && !items.IsNull(r, 1)) {
            const double day = items.Value(r, 0).toDouble();
            // Age in whole days at the visit; without a birth date the patient counts as an adult.
            const bool child =
                !items.IsNull(r, 3) && std::round(day - items.Value(r, 3).toDouble()) < kForm039ChildDays;
            AddForm039Item(table, items.Value(r, 1).toInt(), slotOf(day),
                           Money::fromDouble(items.Value(r, 2).toDouble()), child);
        }
        // Progress runs from 30 to 70 across the items and is reported only when the percent
        // changes: with 200 items, row 99 gives 30 + 20 = 50. An empty result never enters the
        // loop, so n is never zero here.
        const int percent = 30 + int(std::lround(40.0 * (r + 1) / n));
        if (percent != shown) step(shown = percent);
    }
    return table;
}

}  // namespace orvex
