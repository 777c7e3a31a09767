#pragma once

#include <QDate>

namespace orvex {

// Which visits the history print takes: the choices of the history print window, in its order.
enum class HistoryChoice { All = 0, From = 1, After = 2, Until = 3 };

struct HistoryOptions {
    HistoryChoice choice = HistoryChoice::All;
    QDate day;
    // "ДОДРУКУВАТИ": the sheet already carries the earlier visits, which keep their place but print
    // white so the new ones land where they belong.
    bool addOn = false;
    bool windowVisible = true;
};

// The visit day against the chosen day: all; from it on; after it; up to it.
bool PassesHistoryDate(HistoryChoice choice, const QDate& visit, const QDate& chosen);
// Whether a visit is printed at all (add-on mode prints every row), and in which colour.
bool HistoryRowPrinted(const HistoryOptions& options, const QDate& visit);
bool HistoryRowWhite(const HistoryOptions& options, const QDate& visit);
// Add-on mode needs a starting day: only "from" and "after" allow it.
bool AddOnAllowed(HistoryChoice choice);

inline constexpr const char* kBlack = "#000000";
inline constexpr const char* kWhite = "#ffffff";

}  // namespace orvex
