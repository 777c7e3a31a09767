#include "finance/MoneyInput.h"

#include <optional>

namespace orvex {
namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The amount of a text of digits with at most one comma; nothing when it is not such a text or
// too large for the fixed-point amount to hold every digit typed.
std::optional<Money> ReadAmount(const QString& text) {
    const qsizetype comma = text.indexOf(u',');
    const QString whole = comma < 0 ? text : text.left(comma);
    const QString decimals = comma < 0 ? QString() : text.mid(comma + 1);
    if (whole.isEmpty() || decimals.contains(u',')) return std::nullopt;
    qint64 units = 0;
    int significant = 0;
    for (const QChar c : whole) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        if (units == 0 && c == u'0') continue;  // leading zeros
        // Thirteen digits of hryvnias stay exact through the REAL column; no surgery needs more.
        if (++significant > 13) return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
    }
    units *= Money::kScale;
    qint64 scale = Money::kScale;
    for (qsizetype i = 0; i < decimals.size(); ++i) {
        if (!IsAsciiDigit(decimals[i])) return std::nullopt;
        scale /= 10;
        if (scale == 0) {
            // A fifth decimal and beyond: rounded to four, half away from zero.
            if (decimals[i] >= u'5') units += 1;
            break;
        }
        units += (decimals[i].unicode() - u'0') * scale;
    }
    return Money{units};
}

}  // namespace

MoneyInput NormaliseMoneyText(const QString& text, int caret) {
    MoneyInput result{text, caret, Money{}};
    // Step by step as the payment dialog has always done it; positions below are 1-based where
    // the rules count characters, and C is the number of characters before the caret.
    QString t = text;
    const int c = caret;
    if (t.isEmpty()) return result;

    QString kept;
    kept.reserve(t.size());
    for (const QChar ch : std::as_const(t))
        if (IsAsciiDigit(ch) || ch == u',') kept += ch;
    t = kept;

    if (!t.contains(u',')) {
        while (t.size() < 2) t.prepend(u'0');
        if (t.size() == 2)
            t.prepend(QStringLiteral("0,"));
        else
            t.insert(t.size() - 2, u',');
    }

    // More than two characters after the first comma: typing over the decimals overwrites them.
    qsizetype p = t.indexOf(u',') + 1;
    if (t.size() - p > 2) {
        if (p + 1 == c)
            t.remove(p + 1, 1);  // the character at position p + 2
        else
            t.truncate(p + 2);
    }

    if (t.startsWith(u',')) t.prepend(u'0');
    p = t.indexOf(u',') + 1;
    while (t.size() - p < 2) t.append(u'0');

    const qsizetype doubled = t.indexOf(QStringLiteral(",,"));
    if (doubled >= 0) t.remove(doubled, 1);

    // A digit typed in front of the zero of "0,00" replaces it: 5 there gives 5,00, not 50,00.
    p = t.indexOf(u',') + 1;
    if (c != 0 && p == c + 2 && c < t.size() && t[c] == u'0') t.remove(c, 1);

    const std::optional<Money> amount = ReadAmount(t);
    if (amount) {
        result.amount = *amount;
    } else {
        t = QStringLiteral("0,00");
    }

    if (t != text) {
        result.text = t;
        result.caret = qBound(0, c, int(t.size()));
    }
    return result;
}

}  // namespace orvex
