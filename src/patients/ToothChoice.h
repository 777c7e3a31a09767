#pragma once

#include <QString>
#include <QStringList>

#include "core/Money.h"

namespace orvex {

// The teeth chosen on the jaw pictures of the tooth dialogs, as the visit texts write them.

// The text of the tooth in chart column 1–16 of a jaw: "18" … "28", "48" … "38" with FORMULA_TYPE 1,
// the quadrant signs "8_|" … "|_8", "8`|" … "|`8" with any other value.
QString ToothText(int formulaType, bool lower, int column);
// The teeth text after one more click: ", " between teeth, a tooth clicked twice listed twice.
QString AddTooth(const QString& teeth, const QString& tooth);
// How many teeth a teeth text names: 1 plus its commas, and 1 for none (the treatment is counted once).
int ToothCount(const QString& teeth);
// What goes before a template text: the teeth and " - ", or nothing when no tooth was chosen.
QString TeethPrefix(const QString& teeth);
// The text a treatment adds to the visit: the teeth, " - " and the description.
QString TreatmentText(const QString& teeth, const QString& description);
// The price of a treatment given to `count` teeth.
Money TreatmentTotal(Money unitPrice, int count);

// A text with another put in at the caret; the caret after the insertion.
struct CaretText {
    QString text;
    int caret = 0;
};
CaretText InsertAtCaret(const QString& text, int caret, const QString& inserted);

}  // namespace orvex
