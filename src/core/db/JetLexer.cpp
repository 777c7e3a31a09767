#include "core/db/JetLexer.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/db/DateNumber.h"

namespace orvex::jet {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Splits a statement into blanks, words, "texts", 'texts', [names], `names`, #dates# and single
// marks. An unclosed text, name or date runs to the end, so its content is never read as SQL.
// The engine takes `…` for a name too, so it is one here, or the two would disagree on where a
// name ends.
std::vector<Token> Tokenise(const QString& s) {
    std::vector<Token> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype begin = i;
        const QChar c = s[i];
        Kind kind = Kind::Punct;
        bool closed = true;
        if (c.isSpace()) {
            kind = Kind::Space;
            while (i < n && s[i].isSpace()) ++i;
        } else if (c == u'"' || c == u'\'') {
            kind = c == u'"' ? Kind::Text : Kind::Quoted;
            ++i;
            closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {  // a doubled quote is one quote
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
        } else if (c == u'[' || c == u'`') {
            kind = Kind::Name;
            const QChar close = c == u'[' ? u']' : u'`';
            ++i;
            while (i < n && s[i] != close) ++i;
            closed = i < n;
            if (i < n) ++i;
        } else if (c == u'#') {
            kind = Kind::Date;
            ++i;
            while (i < n && s[i] != u'#') ++i;
            closed = i < n;
            if (i < n) ++i;
        } else if (IsWordChar(c)) {
            kind = Kind::Word;
            while (i < n && IsWordChar(s[i])) ++i;
        } else {
            ++i;
        }
        tokens.push_back({kind, begin, i - begin, closed});
    }
    return tokens;
}

QString QuoteName(QStringView name) {
    QString result = name.toString();
    result.replace(u'"', QStringLiteral("\"\""));
    return u'"' + result + u'"';
}

// "text" with "" inside → 'text' with ' doubled.
QString TextLiteral(QStringView token) {
    const QStringView body = token.mid(1, token.size() - 2);
    QString text = body.toString();
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// [name] or `name` → "name"; [table.column] → "table"."column".
QString NameLiteral(QStringView token) {
    const QStringView body = token.mid(1, token.size() - 2);
    const qsizetype dot = body.indexOf(u'.');
    if (dot < 0) return QuoteName(body);
    return QuoteName(body.left(dot)) + u'.' + QuoteName(body.mid(dot + 1));
}

QString NumberLiteral(double value, bool whole) {
    const QString text = whole ? QString::number(qint64(value)) : QString::number(value, 'g', 17);
    // In parentheses when negative: "a-#1/1/1850#" must not become the comment "a--18260".
    return value < 0 ? u'(' + text + u')' : text;
}

// #m/d/yyyy#, #m/d/yyyy h:m[:s]# or #h:m[:s]# → the day number; empty when it is none of these.
// A year of one or two digits is read as the dialect reads it: 00–29 are 2000–2029, 30–99 are
// 1930–1999. A blank separates the date from the time ("4/2/06:0" is neither 2006 nor 2000 at 6:00).
QString DateLiteral(QStringView token) {
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?=\\s|$))?\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*"
        "([AaPp][Mm])?)?\\s*$"));
    const QStringView body = token.mid(1, token.size() - 2);
    const QRegularExpressionMatch m = pattern.match(body);
    if (!m.hasMatch()) return {};
    const bool hasDate = m.hasCaptured(1);
    const bool hasTime = m.hasCaptured(4);
    if (!hasDate && !hasTime) return {};
    QDate date(1899, 12, 30);
    if (hasDate) {
        int year = m.capturedView(3).toInt();
        if (m.capturedLength(3) <= 2) year += year < 30 ? 2000 : 1900;
        date = QDate(year, m.capturedView(1).toInt(), m.capturedView(2).toInt());
        if (!date.isValid()) return {};
    }
    if (!hasTime) return NumberLiteral(DateNumber(date), true);
    int hour = m.capturedView(4).toInt();
    const int minute = m.capturedView(5).toInt();
    const int second = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
    if (m.hasCaptured(7)) {
        if (hour < 1 || hour > 12) return {};
        const bool pm = m.capturedView(7).startsWith(u'p', Qt::CaseInsensitive);
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid()) return {};
    const double number = DateTimeNumber(date, time);
    return NumberLiteral(number, number == double(qint64(number)));
}

bool Is(QStringView word, const char* keyword) {
    return word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
}

namespace {

constexpr TypeName kTypes[] = {
    {"counter", "INTEGER", "INTEGER", false},
    {"autoincrement", "INTEGER", "INTEGER", false},
    {"integer", "INTEGER", "INTEGER", false},
    {"int", "INTEGER", "INTEGER", false},
    {"long", "INTEGER", "INTEGER", false},
    {"smallint", "INTEGER", "INTEGER", false},
    {"short", "INTEGER", "INTEGER", false},
    {"byte", "INTEGER", "INTEGER", false},
    {"bit", "BIT", "yesno", false},
    {"yesno", "BIT", "yesno", false},
    {"logical", "BIT", "yesno", false},
    {"datetime", "DATETIME", "datetime", false},
    {"date", "DATETIME", "datetime", false},
    {"time", "DATETIME", "datetime", false},
    {"currency", "CURRENCY", "currency", false},
    {"money", "CURRENCY", "currency", false},
    {"double", "DOUBLE", "DOUBLE PRECISION", false},
    {"float", "DOUBLE", "DOUBLE PRECISION", false},
    {"real", "DOUBLE", "DOUBLE PRECISION", false},
    {"single", "DOUBLE", "DOUBLE PRECISION", false},
    {"varchar", "VARCHAR", "VARCHAR", true},
    {"char", "VARCHAR", "VARCHAR", true},
    {"text", "TEXT", "TEXT", true},
    {"memo", "TEXT", "TEXT", true},
    {"longtext", "TEXT", "TEXT", true},
};

}  // namespace

const TypeName* FindType(QStringView word) {
    for (const TypeName& type : kTypes)
        if (Is(word, type.jet)) return &type;
    return nullptr;
}

// The forms of the apostrophe, which the program's comparisons take for one letter: the server
// compares a column with all of them made the plain one.
bool IsApostrophe(QChar c) {
    return c == u'\'' || c == QChar(0x2019) || c == QChar(0x02BC) || c == u'`';
}
bool HasApostrophe(QStringView text) {
    return std::any_of(text.begin(), text.end(), IsApostrophe);
}
QString NormaliseApostrophes(QString text) {
    for (QChar& c : text)
        if (IsApostrophe(c)) c = u'\'';
    return text;
}
}  // namespace orvex::jet
