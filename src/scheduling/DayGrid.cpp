/*
 * Builds the day grid's rows from one query per day and gives them the grid's order. Each
 * appointment becomes a row with an "doctor.nid:name" label and a two-digit time. Sixteen hour
 * rows, 07:XX to 22:XX, are added after them. Every row carries an integer key in minutes of the
 * day, and an exchange sort moves the rows and the keys together. DayPrintRowOf turns a finished
 * row back into a printed line. The only lasting state is the static list of hour-row texts.
 */
#include "scheduling/DayGrid.h"

#include <QStringBuilder>
#include <charconv>
#include <utility>
#include <vector>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {

namespace {

constexpr int kFirstHour = 7;
constexpr int kLastHour = 22;
const QString kPrintIndent = QStringLiteral("         ");  // nine blanks

// A slice that is not a number gives 0, not an error. "XX" or a text too short for the slice
// therefore counts as hour or minute 0.
int Digits(const QString& text, int from, int count) {
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    return ok ? value : 0;
}

constexpr int kHourRows = kLastHour - kFirstHour + 1;

// "07:XX" … "22:XX", made once.
const QStringList& HourRowTexts() {
    static const QStringList texts = [] {
        QStringList list;
        for (int hour = kFirstHour; hour <= kLastHour; ++hour)
            list << QStringLiteral("%1:XX").arg(hour, 2, 10, QChar(u'0'));
        return list;
    }();
    return texts;
}

// "09:05": the grid reloads often, so the text is put together directly.
QString TwoDigitTime(int hour, int minute) {
    // hour / 10 % 10 keeps only the hour's last two digits. Hour 9 and minute 5 give
    // '0','9',':','0','5'.
    const QChar text[5] = {QChar(u'0' + hour / 10 % 10), QChar(u'0' + hour % 10), QChar(u':'),
                           QChar(u'0' + minute / 10), QChar(u'0' + minute % 10)};
    return QString(text, 5);
}

// The grid's exchange sort: for each row, every later row whose key is not greater is swapped in,
// equal keys too. The keys move with their rows.
void ExchangeSort(QList<DayGridRow>& rows, std::vector<int>& keys) {
    const qsizetype n = rows.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            // Because the test is >=, equal keys are swapped as well. Keys [600a, 600b, 540c]
            // become [b,a,c], then [c,a,b], then [c,b,a], so the two 600 rows end up reversed.
            if (keys[size_t(i)] >= keys[size_t(j)]) {
                std::swap(keys[size_t(i)], keys[size_t(j)]);
                rows.swapItemsAt(i, j);
            }
        }
    }
}

}  // namespace

QString DayGridSql(const QDate& day) {
    return QStringLiteral(
               "SELECT napr.nid, napr.ond, napr.ont, napr.ndid, pac.uid, pac.pname FROM napr, pac "
               "WHERE (napr.npid=pac.pid) AND (napr.ond=") +
           SqlDate(day) + QStringLiteral(")");
}

QString DayGridTitle(const QDate& day) {
    return QStringLiteral("Пацієнти, назначені на ") + LongDate(day) + QStringLiteral(" :");
}

QString AppointmentLabel(int doctor, qint64 nid, const QString& name) {
    // Built in one allocation: the grids make one label per appointment on every reload.
    char digits[48];
    // The doctor gets at most 20 characters and the nid runs up to position 46. That leaves room
    // inside the 48-character buffer for the '.' and the closing ':'.
    char* end = std::to_chars(digits, digits + 20, doctor).ptr;
    *end++ = '.';
    end = std::to_chars(end, digits + 46, nid).ptr;
    *end++ = ':';
    const auto length = qsizetype(end - digits);
    QString label;
    label.reserve(length + name.size());
    label.append(QLatin1StringView(digits, length));
    label.append(name);
    return label;
}

int DayGridSortKey(const QString& time) {
    const int hour = Digits(time, 0, 2);
    // An hour row sorts at the start of the next hour. "09:XX" gives 9*60+60 = 600, the same key
    // as a 10:00 appointment.
    if (time.contains(QStringLiteral("XX"))) return hour * 60 + 60;
    return hour * 60 + Digits(time, 3, 2);
}

void SortDayGridRows(QList<DayGridRow>& rows) {
    std::vector<int> keys;
    keys.reserve(size_t(rows.size()));
    for (const DayGridRow& row : rows) keys.push_back(DayGridSortKey(row.time));
    ExchangeSort(rows, keys);
}

QList<DayGridRow> DayGridRows(Database& db, const QDate& day) {
    const Rows found = db.Query(DayGridSql(day));
    const int nidColumn = int(found.columns.indexOf(QStringLiteral("nid")));
    const int ontColumn = int(found.columns.indexOf(QStringLiteral("ont")));
    const int uidColumn = int(found.columns.indexOf(QStringLiteral("uid")));
    const int nameColumn = int(found.columns.indexOf(QStringLiteral("pname")));
    const int count = found.Count();
    QList<DayGridRow> rows;
    std::vector<int> keys;
    // The reserve covers the found appointments plus the sixteen hour rows that are appended
    // below.
    rows.reserve(count + kHourRows);
    keys.reserve(size_t(count + kHourRows));
    for (int r = 0; r < count; ++r) {
        // Only the time of day counts, whatever date part a stored time carries.
        QTime time = TimeOfNumber(found.Value(r, ontColumn).toDouble());
        // A time that cannot be read becomes 00:00, so it gets key 0 and sorts first.
        if (!time.isValid()) time = QTime(0, 0);
        rows.append(
            {AppointmentLabel(found.Value(r, uidColumn).toInt(), found.Value(r, nidColumn).toLongLong(),
                              found.Value(r, nameColumn).toString()),
             TwoDigitTime(time.hour(), time.minute())});
        // The key the time cell would give, without reading the text back.
        keys.push_back(time.hour() * 60 + time.minute());
    }
    for (int hour = kFirstHour; hour <= kLastHour; ++hour) {
        rows.append({QString(), HourRowTexts()[hour - kFirstHour]});
        // This is the same key DayGridSortKey computes for "hh:XX", so both sort paths agree.
        keys.push_back(hour * 60 + 60);
    }
    ExchangeSort(rows, keys);
    return rows;
}

// Only a label that contains both '.' and ':' yields a name. An hour row, whose patient text is
// empty, leaves pac empty.
DayPrintRow DayPrintRowOf(const DayGridRow& row, int currentUser) {
    DayPrintRow printed;
    const qsizetype dot = row.patient.indexOf(u'.');
    const qsizetype colon = row.patient.indexOf(u':');
    if (dot >= 0 && colon >= 0) {
        printed.pac = row.patient.mid(colon + 1);
        bool ok = false;
        const int doctor = row.patient.left(dot).toInt(&ok);
        // A doctor number that does not parse counts as another doctor's, so that name is indented
        // too.
        if (!ok || doctor != currentUser) printed.pac.prepend(kPrintIndent);
    }
    // "09:XX" prints as "09", and an appointment keeps its full "09:30".
    printed.time = row.time.contains(QStringLiteral("XX")) ? row.time.left(2) : row.time;
    return printed;
}

}  // namespace orvex
