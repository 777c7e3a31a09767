/*
 * Adapts grids, query results and history visits to the DataConnection interface that the report
 * engine walks with First, Eof, Validate, Row and Next, taking column names from Cols. The day and
 * week connections format rows copied in by SetGrid. Form037Connection runs its SQL on Open and
 * runs one more query for each visit's counts as that row is reached. VQueryConnection and
 * SectionConnection drop rows through Validate and set the colours of layout objects from the
 * history options. NagadConnection reads the rows held by its RowsConnection base.
 */
#include "reports/ReportConnections.h"

#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "reports/Journal037.h"
#include "reports/ReportQueries.h"

namespace orvex {
namespace {

// A string column whose full name defaults to its short name; for example, Text("2", 10) gives a
// column named "2" in both places.
ReportColumn Text(const QString& name, int width, const QString& fullName = {}) {
    return {name, ColumnType::String, width, fullName.isEmpty() ? name : fullName, {}};
}

QString DayText(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

// ---- Day list ----

void DayPrintConnection::SetGrid(const QList<DayGridRow>& rows, int currentUser) {
    m_rows = rows;
    m_user = currentUser;
}

QList<ReportColumn> DayPrintConnection::Cols() const {
    return {Text(QStringLiteral("pac"), 30, QStringLiteral("PacName")),
            Text(QStringLiteral("time"), 8, QStringLiteral("Time"))};
}

QStringList DayPrintConnection::Row() {
    // Only valid while m_row is below m_rows.size(), that is, while Eof is false.
    const DayPrintRow row = DayPrintRowOf(m_rows[m_row], m_user);
    return {row.pac, row.time};
}

// ---- Week ----

void WeekConnection::SetGrid(const QList<WeekGridRow>& rows, int doctor) {
    m_rows = rows;
    m_doctor = doctor;
}

QList<ReportColumn> WeekConnection::Cols() const {
    QList<ReportColumn> columns{Text(QStringLiteral("tim"), 6, QStringLiteral("time"))};
    // Seven day columns, "d1" to "d7", all with the full name "day".
    for (int d = 1; d <= 7; ++d) columns.append(Text(QStringLiteral("d%1").arg(d), 10, QStringLiteral("day")));
    return columns;
}

QStringList WeekConnection::Row() {
    const WeekGridRow& row = m_rows[m_row];
    QStringList values{row.label};
    // A row with fewer than seven days is padded with empty cells, so every row still gives eight
    // values.
    for (int d = 0; d < 7; ++d) values.append(WeekPrintCell(d < row.days.size() ? row.days[d] : QString(), m_doctor));
    return values;
}

// ---- Journal ----

void Form037Connection::Open() {
    // Runs the SQL given to SetSql; Restore empties the rows afterwards, so each print queries
    // again.
    m_rows = m_db.Query(m_sql);
}

QList<ReportColumn> Form037Connection::Cols() const {
    // Thirteen widths, one for each of the columns "2" to "14" that JournalRow returns in order.
    static const int widths[] = {10, 40, 2, 3, 4, 1, 3, 200, 300, 2, 2, 2, 4};
    QList<ReportColumn> columns;
    for (int c = 0; c < 13; ++c) columns.append(Text(QString::number(c + 2), widths[c]));
    return columns;
}

QStringList Form037Connection::Row() {
    const qint64 vid = m_rows.Value(m_row, QStringLiteral("vid")).toLongLong();
    const qint64 pid = m_rows.Value(m_row, QStringLiteral("pid")).toLongLong();
    const QDate day = DateOfNumber(m_rows.Value(m_row, QStringLiteral("vdate")).toDouble());
    // A separate query runs for every row, keyed on the visit, the patient and the visit's day.
    const Rows info = m_db.Query(Info37Sql(vid, pid, day));
    // SetToday overrides the current date; an unset or invalid date falls back to today.
    return JournalRow(m_rows, m_row, info, m_today.isValid() ? m_today : QDate::currentDate());
}

// ---- History ----

void VQueryConnection::SetVisits(const Rows& visits, const HistoryOptions& options) {
    m_visits = visits;
    m_options = options;
}

QDate VQueryConnection::VisitDay() const {
    const QVariant v = m_visits.Value(m_row, QStringLiteral("vdate"));
    // A visit without a date gives an invalid QDate, and both the filter and the colour rule
    // receive it as such.
    return v.isNull() ? QDate() : DateOfNumber(v.toDouble());
}

QList<ReportColumn> VQueryConnection::Cols() const {
    return {{QStringLiteral("vid"), ColumnType::Integer, 4, QStringLiteral("vid"), {}},
            {QStringLiteral("vdate"), ColumnType::DateTime, 10, QStringLiteral("vdate"), {}}};
}

bool VQueryConnection::Validate() {
    return HistoryRowPrinted(m_options, VisitDay());
}

QStringList VQueryConnection::Row() {
    // The colour is stored before the values are returned, so the engine's RowColours call right
    // after Row sees it.
    SetRowColour(QStringLiteral("DataText1"),
                 QString::fromLatin1(HistoryRowWhite(m_options, VisitDay()) ? kWhite : kBlack));
    return {m_visits.Value(m_row, QStringLiteral("vid")).toString(), DayText(VisitDay())};
}

QList<ReportColumn> SectionConnection::Cols() const {
    return {{QStringLiteral("vid"), ColumnType::Integer, 4, QStringLiteral("vid"), {}}, Text(m_column, 3000)};
}

bool SectionConnection::Validate() {
    // Blank text drops the row before the history options are consulted.
    if (visits().Value(row(), m_column).toString().trimmed().isEmpty()) return false;
    return VQueryConnection::Validate();
}

QStringList SectionConnection::Row() {
    const QString colour = QString::fromLatin1(HistoryRowWhite(options(), VisitDay()) ? kWhite : kBlack);
    // The memo and its label always get the same colour.
    SetRowColour(m_memo, colour);
    SetRowColour(m_label, colour);
    return {visits().Value(row(), QStringLiteral("vid")).toString(), visits().Value(row(), m_column).toString()};
}

// ---- Reminders ----

QList<ReportColumn> NagadConnection::Cols() const {
    return {Text(QStringLiteral("Date"), 10), Text(QStringLiteral("pname"), 30), Text(QStringLiteral("txt"), 50),
            Text(QStringLiteral("tel"), 30),  Text(QStringLiteral("state"), 10), Text(QStringLiteral("doc"), 30)};
}

QStringList NagadConnection::Row() {
    const Rows& r = rows();
    const int at = CurrentRow();
    auto text = [&](const char* column) {
        const int c = r.ColumnIndex(QString::fromLatin1(column));
        // A missing column or a null value prints as empty text.
        return c < 0 || r.IsNull(at, c) ? QString() : r.Value(at, c).toString();
    };
    const int dat = r.ColumnIndex(QStringLiteral("dat"));
    const QString day = dat < 0 || r.IsNull(at, dat) ? QString() : DayText(DateOfNumber(r.Value(at, dat).toDouble()));
    return {day, text("pname"), text("txt"), text("tel"),
            text("done").toInt() != 0 ? QStringLiteral("Виконано") : QString(), text("uname")};
}

}  // namespace orvex
