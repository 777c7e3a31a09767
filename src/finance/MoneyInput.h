#pragma once

#include <QString>

#include "core/Money.h"

namespace orvex {

// A money field's text after a change, tidied as the user types: the text to show, the caret to
// put back and the amount it holds.
struct MoneyInput {
    QString text;
    int caret = 0;
    Money amount;
};

// Run on every change of a money field: only digits and one comma stay, digits typed without a
// comma are kopecks (5 is 0,05, 1234 is 12,34), there are always two decimals, and typing over the
// decimals overwrites them. An empty text stays empty (amount 0); a text that cannot be read as an
// amount becomes "0,00".
MoneyInput NormaliseMoneyText(const QString& text, int caret);

}  // namespace orvex
