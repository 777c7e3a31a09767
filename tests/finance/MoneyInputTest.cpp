#include <gtest/gtest.h>

#include "finance/MoneyInput.h"

namespace orvex {
namespace {

struct Case {
    const char* typed;  // the field's text after the change
    int caret;          // characters before the caret after the change
    const char* shown;  // the text the field shows afterwards
    int caretAfter;
    qint64 units;  // the amount, in ten-thousandths
};

// Each case is one change of a money field, as the user made it.
const Case kCases[] = {
    // Emptied: stays empty, worth nothing.
    {"", 0, "", 0, 0},
    // Digits without a comma are kopecks.
    {"5", 1, "0,05", 1, 500},
    {"1234", 4, "12,34", 4, 123400},
    {"12", 2, "0,12", 2, 1200},
    {"123", 3, "1,23", 3, 12300},
    // Two decimals always.
    {"7,5", 3, "7,50", 3, 75000},
    {",5", 2, "0,50", 2, 5000},
    {"0,", 2, "0,00", 2, 0},
    // A third decimal typed at the end is cut off; typed right after the comma it overwrites.
    {"1,239", 5, "1,23", 4, 12300},
    {"1,523", 3, "1,53", 3, 15300},
    // A digit typed in front of the zero of 0,00 replaces it, but not one typed after it.
    {"50,00", 1, "5,00", 1, 50000},
    {"05,00", 2, "05,00", 2, 50000},
    {"450,00", 0, "450,00", 0, 4500000},
    // Only digits and commas stay.
    {"1 000,5", 7, "1000,50", 7, 10005000},
    {"12abc", 5, "0,12", 4, 1200},
    {"abc", 3, "0,00", 3, 0},
    {"-250,00", 7, "250,00", 6, 2500000},  // an overpaid balance is proposed as its size
    {"12.50", 5, "12,50", 5, 125000},
    // A second comma typed next to the first is dropped; anywhere else the text is unreadable.
    {"1,,5", 3, "1,5", 3, 15000},
    {"1,2,3", 5, "0,00", 4, 0},
    // An untouched amount keeps its caret.
    {"12,34", 2, "12,34", 2, 123400},
    // Thirteen digits of hryvnias are kept exactly; more cannot be stored exactly and read as nothing.
    {"9999999999999,99", 16, "9999999999999,99", 16, 99999999999999900},
    {"10000000000000,00", 17, "0,00", 4, 0},
};

TEST(MoneyInputTest, NormalisesEachChangeOfAMoneyField) {
    for (const Case& c : kCases) {
        const MoneyInput input = NormaliseMoneyText(QString::fromUtf8(c.typed), c.caret);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(input.text, QString::fromUtf8(c.shown));
        EXPECT_EQ(input.caret, c.caretAfter);
        EXPECT_EQ(input.amount.units, c.units);
    }
}

// Typing at the start of "0,00", as a money field is entered, keystroke by keystroke.
TEST(MoneyInputTest, TypingAtTheStartOfAnEmptyAmount) {
    const struct {
        const char* keys;
        const char* shown;
    } typings[] = {{"450,50", "450,50"}, {"300", "300,00"}, {"0,75", "0,75"}, {"12,345", "12,34"}};
    for (const auto& typing : typings) {
        MoneyInput field{QStringLiteral("0,00"), 0, {}};
        for (const QChar key : QString::fromUtf8(typing.keys)) {
            QString text = field.text;
            text.insert(field.caret, key);
            field = NormaliseMoneyText(text, field.caret + 1);
        }
        EXPECT_EQ(field.text, QString::fromUtf8(typing.shown)) << typing.keys;
    }
}

}  // namespace
}  // namespace orvex
