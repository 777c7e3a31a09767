/*
 * Builds the tooth and treatment texts that the tooth dialogs add to visits, and the price
 * arithmetic that goes with them.
 */
#include "patients/ToothChoice.h"

namespace orvex {

QString ToothText(int formulaType, bool lower, int column) {
    if (column < 1 || column > 16) return {};
    const bool left = column <= 8;  // the patient's right side, drawn on the left
    // Column 3 is 6 from the centre on the left half; column 12 is 4 from the centre on the right
    // half.
    const int fromCentre = left ? 9 - column : column - 8;
    if (formulaType == 1) {
        const int quadrant = lower ? (left ? 4 : 3) : (left ? 1 : 2);
        // Upper column 3 gives "16", and lower column 12 gives "34".
        return QString::number(quadrant * 10 + fromCentre);
    }
    const QChar mark = lower ? u'`' : u'_';
    const QString number = QString::number(fromCentre);
    // With any other type, upper column 3 gives "6_|" and lower column 12 gives "|`4".
    return left ? number + mark + u'|' : QStringLiteral("|") + mark + number;
}

QString AddTooth(const QString& teeth, const QString& tooth) {
    return teeth.isEmpty() ? tooth : teeth + QStringLiteral(", ") + tooth;
}

int ToothCount(const QString& teeth) {
    // "11, 12" has one comma, so the count is 2.
    return teeth.isEmpty() ? 1 : 1 + int(teeth.count(u','));
}

QString TeethPrefix(const QString& teeth) {
    return teeth.isEmpty() ? QString() : teeth + QStringLiteral(" - ");
}

QString TreatmentText(const QString& teeth, const QString& description) {
    return TeethPrefix(teeth) + description;
}

Money TreatmentTotal(Money unitPrice, int count) {
    return {unitPrice.units * count};
}

CaretText InsertAtCaret(const QString& text, int caret, const QString& inserted) {
    // A caret past the end is clamped; for example, caret 9 in "abc" inserts at 3.
    const int at = qBound(0, caret, int(text.size()));
    return {text.left(at) + inserted + text.mid(at), at + int(inserted.size())};
}

}  // namespace orvex
