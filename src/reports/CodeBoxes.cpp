/*
 * Builds one row of seven boxes: each holds one code character, or stays four spaces blank.
 */
#include "reports/CodeBoxes.h"

namespace orvex {

QString FormatCodeBoxes(const QString& code) {
    QString text = QStringLiteral("|");
    for (int i = 0; i < 7; ++i) text += i < code.size() ? u' ' + code.at(i) + QStringLiteral(" |") : QStringLiteral("    |");
    return text;
}

}  // namespace orvex
