#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

namespace orvex {

// Sizes the user gave the windows' panes (the card file's list width), kept per workstation in
// config/layout.ini between runs. A missing or unreadable value reads as the fallback.
int ReadLayoutSize(const QString& key, int fallback);
void WriteLayoutSize(const QString& key, int value);

// The treatment dialog and the patient's formula window opened with it, neither covering the
// other: the dialog at the top, centred, with the formula under it when both fit one above the
// other; side by side when they fit so; else the formula in the area's bottom right corner.
struct PairPlacement {
    QPoint dialog;
    QPoint formula;
};
PairPlacement PlaceDialogWithFormula(const QSize& dialog, const QSize& formula, const QRect& area);

}  // namespace orvex
