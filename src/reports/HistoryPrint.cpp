/*
 * Decides, for each visit in the history print, whether it passes the chosen date rule, whether it
 * is printed and whether it is printed white. In add-on mode every row is printed to keep the
 * layout, and rows that fail the rule turn white only while the window is visible.
 */
#include "reports/HistoryPrint.h"

namespace orvex {

bool PassesHistoryDate(HistoryChoice choice, const QDate& visit, const QDate& chosen) {
    switch (choice) {
    case HistoryChoice::All:
        return true;
    case HistoryChoice::From:
        return visit >= chosen;
    case HistoryChoice::After:
        return visit > chosen;
    case HistoryChoice::Until:
        return visit <= chosen;
    }
    // Reached only for a value outside the four enumerators, which passes like All.
    return true;
}

bool HistoryRowPrinted(const HistoryOptions& o, const QDate& visit) {
    return o.addOn || PassesHistoryDate(o.choice, visit, o.day);
}

bool HistoryRowWhite(const HistoryOptions& o, const QDate& visit) {
    return o.addOn && o.windowVisible && !PassesHistoryDate(o.choice, visit, o.day);
}

bool AddOnAllowed(HistoryChoice choice) {
    return choice == HistoryChoice::From || choice == HistoryChoice::After;
}

}  // namespace orvex
