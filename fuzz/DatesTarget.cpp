// Dates and times: the #…# literals of statements, the day numbers they become and the text form
// of a stored day number. Whatever stands between hash signs becomes a day number or a refusal;
// a day number read back as a date and time and written as a literal gives the same number; the
// literals the program writes (SqlDate, SqlTime) give the day numbers of their date and time.

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "FuzzTargets.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/db/DateNumber.h"
#include "core/db/JetSql.h"

namespace orvex::fuzz {
namespace {

// The number a literal became: "39174", "0.5", "(-1.25)".
bool ReadNumber(const QString& sql, double& number) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\(?(-?[0-9]+(?:\\.[0-9]+)?(?:e[-+]?[0-9]+)?)\\)?$"));
    const QRegularExpressionMatch m = pattern.match(sql);
    bool ok = false;
    if (m.hasMatch()) number = m.captured(1).toDouble(&ok);
    return ok && (sql.startsWith(u'(') == (number < 0));
}

QString Literal(const QDateTime& at) {
    return QStringLiteral("#%1/%2/%3 %4:%5:%6#")
        .arg(at.date().month())
        .arg(at.date().day())
        .arg(at.date().year(), 4, 10, QChar(u'0'))
        .arg(at.time().hour())
        .arg(at.time().minute())
        .arg(at.time().second());
}

double Translated(const QString& literal) {
    double number = 0;
    try {
        Check(ReadNumber(TranslateJetSql(literal), number), "a date literal becomes a number",
              Shown(literal) + " → " + Shown(TranslateJetSql(literal)));
    } catch (const DbError& e) {
        Fail("a date the program writes is a date", Shown(literal) + ": " + e.text());
    }
    return number;
}

// A day number: back to a date and time, written as a literal, the same number again; its text
// form reads back as the same date and time. (Between -1 and 0 a number names the same time of
// day 0 as its opposite, which is the one a literal gives.)
void CheckDayNumber(double number) {
    const QDateTime at = DateTimeOfNumber(number);
    const QString text = DateTimeText(number);
    Check(at.isValid() == !text.isEmpty(), "a day number has a text exactly when it has a date",
          QString::number(number, 'g', 17));
    if (!at.isValid() || at.date().year() < 100 || at.date().year() > 9999 || (number < 0 && number > -1))
        return;
    Check(Translated(Literal(at)) == number, "a day number written as a literal is the same number",
          QString::number(number, 'g', 17) + " → " + Literal(at));
    QDateTime parsed;
    if (text.contains(u'.'))
        parsed = QDateTime::fromString(text.contains(u':') ? text : text + QStringLiteral(" 0:00:00"),
                                       QStringLiteral("dd.MM.yyyy H:mm:ss"));
    else
        parsed = QDateTime(QDate(1899, 12, 30), QTime::fromString(text, QStringLiteral("H:mm:ss")));
    Check(parsed == at, "the text of a day number reads back as its date and time",
          QString::number(number, 'g', 17) + " → " + text);
}

}  // namespace

// The input: a text to put between hash signs; its first bytes are also a day number, a date and a
// time.
int FuzzDates(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!text.contains(u'#')) {
        const QString literal = u'#' + text + u'#';
        try {
            double number = 0;
            const QString sql = TranslateJetSql(literal);
            Check(ReadNumber(sql, number), "a date literal becomes a number",
                  Shown(literal) + " → " + Shown(sql));
            CheckDayNumber(number);
            // Two-digit years: 00–29 are this century, 30–99 the last.
            static const QRegularExpression twoDigits(
                QStringLiteral("^\\s*\\d{1,2}/\\d{1,2}/(\\d{1,2})(?!\\d)"));
            const QRegularExpressionMatch m = twoDigits.match(text);
            if (m.hasMatch()) {
                const int year = DateOfNumber(number).year();
                const int written = m.captured(1).toInt();
                Check(year == (written < 30 ? 2000 : 1900) + written, "two-digit years follow the window",
                      Shown(literal) + " → " + QString::number(year));
            }
        } catch (const DbError&) {
            // not a date: refused
        }
    }

    unsigned char bytes[16] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    double number = 0;
    std::memcpy(&number, bytes, sizeof number);
    // Any stored value: rounded to the second as it is shown, then as above.
    const QDateTime at = DateTimeOfNumber(number);
    DateOfNumber(number);
    TimeOfNumber(number);
    DateTimeText(number);
    if (at.isValid()) CheckDayNumber(DateTimeNumber(at.date(), at.time()));

    // The program's own literals, for a date from year 100 to 9999 and a time of day.
    quint32 day = 0, second = 0;
    std::memcpy(&day, bytes + 8, sizeof day);
    std::memcpy(&second, bytes + 12, sizeof second);
    const QDate first(100, 1, 1);
    const QDate date = first.addDays(qint64(day % quint32(first.daysTo(QDate(9999, 12, 31)) + 1)));
    const QTime time = QTime(0, 0).addSecs(int(second % 86400));
    Check(Translated(SqlDate(date)) == DateNumber(date), "SqlDate gives the day number of its date",
          SqlDate(date));
    Check(DateOfNumber(Translated(SqlDate(date))) == date, "SqlDate reads back as its date", SqlDate(date));
    const QTime minute(time.hour(), time.minute());
    Check(Translated(SqlTime(time)) == TimeNumber(minute), "SqlTime gives the number of its time",
          SqlTime(time));
    Check(TimeOfNumber(Translated(SqlTime(time))) == minute, "SqlTime reads back as its time", SqlTime(time));
    CheckDayNumber(DateTimeNumber(date, time));
    Check(DateTimeOfNumber(DateTimeNumber(date, time)) == QDateTime(date, time), "a date and time read back",
          Literal(QDateTime(date, time)));
    return 0;
}

}  // namespace orvex::fuzz
