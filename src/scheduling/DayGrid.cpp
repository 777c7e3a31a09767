#include "scheduling/DayGrid.h"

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

int Digits(const QString& text, int from, int count) {
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    return ok ? value : 0;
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
    return QString::number(doctor) + u'.' + QString::number(nid) + u':' + name;
}

int DayGridSortKey(const QString& time) {
    const int hour = Digits(time, 0, 2);
    if (time.contains(QStringLiteral("XX"))) return hour * 60 + 60;
    return hour * 60 + Digits(time, 3, 2);
}

void SortDayGridRows(QList<DayGridRow>& rows) {
    // The keys are worked out once; the swaps move them along with their rows.
    std::vector<int> keys;
    keys.reserve(size_t(rows.size()));
    for (const DayGridRow& row : rows) keys.push_back(DayGridSortKey(row.time));
    const qsizetype n = rows.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (keys[size_t(i)] >= keys[size_t(j)]) {
                std::swap(keys[size_t(i)], keys[size_t(j)]);
                rows.swapItemsAt(i, j);
            }
        }
    }
}

QList<DayGridRow> DayGridRows(Database& db, const QDate& day) {
    const Rows found = db.Query(DayGridSql(day));
    QList<DayGridRow> rows;
    rows.reserve(found.Count() + (kLastHour - kFirstHour + 1));
    for (int r = 0; r < found.Count(); ++r) {
        // Only the time of day counts, whatever date part a stored time carries.
        const QTime time = TimeOfNumber(found.Value(r, QStringLiteral("ont")).toDouble());
        rows.append({AppointmentLabel(found.Value(r, QStringLiteral("uid")).toInt(),
                                      found.Value(r, QStringLiteral("nid")).toLongLong(),
                                      found.Value(r, QStringLiteral("pname")).toString()),
                     TimeText(time.isValid() ? time : QTime(0, 0))});
    }
    for (int hour = kFirstHour; hour <= kLastHour; ++hour)
        rows.append({QString(), QStringLiteral("%1:XX").arg(hour, 2, 10, QChar(u'0'))});
    SortDayGridRows(rows);
    return rows;
}

DayPrintRow DayPrintRowOf(const DayGridRow& row, int currentUser) {
    DayPrintRow printed;
    const qsizetype dot = row.patient.indexOf(u'.');
    const qsizetype colon = row.patient.indexOf(u':');
    if (dot >= 0 && colon >= 0) {
        printed.pac = row.patient.mid(colon + 1);
        bool ok = false;
        const int doctor = row.patient.left(dot).toInt(&ok);
        if (!ok || doctor != currentUser) printed.pac.prepend(kPrintIndent);
    }
    printed.time = row.time.contains(QStringLiteral("XX")) ? row.time.left(2) : row.time;
    return printed;
}

}  // namespace orvex
