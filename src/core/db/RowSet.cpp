/*
 * Keeps a query's rows in memory and lets callers browse them, filter them by one column, and
 * edit, insert or delete one row at a time, writing changes back to the configured table by its
 * key column. Load fills m_rows, parses the filter and builds m_visible, which maps visible
 * positions to physical rows. Navigation, reading and editing all go through that mapping. Edit
 * and Append stage the current row's values in m_edit and record the touched columns in m_changed.
 * Post turns those into an UPDATE or INSERT and copies them into m_rows, while Cancel drops them.
 * Moving to another row runs the leave checks first, then posts a modified row or cancels an
 * untouched one.
 */
#include "core/db/RowSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QRegularExpression>

#include "core/Errors.h"
#include "core/db/Collation.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {
namespace {

// Wraps a name in double quotes for SQL and doubles any quote inside, so a"b becomes "a""b" and
// the name cannot end the identifier early.
QString Quoted(const QString& name) {
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

// Bool counts as numeric here; Text, Date, Time and Bool use this to decide whether a value can be
// read as a number.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// A value as the row set keeps it: what the database would hand back after writing it.
QVariant Normalised(const QVariant& value) {
    // A null stays an invalid QVariant whatever its type, so a null date or time does not turn
    // into a number.
    if (value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::QDate:
            // Dates, times and date-times become the numeric forms from DateNumber.h, the same
            // forms that Date and Time read back through DateOfNumber and TimeOfNumber.
            return qlonglong(DateNumber(value.toDate()));
        case QMetaType::QTime:
            return TimeNumber(value.toTime());
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            return DateTimeNumber(dt.date(), dt.time());
        }
        // Bool and the smaller integer types widen to qlonglong, and Float becomes double, so
        // SetValue's no-change test sees one integer type and one floating type.
        case QMetaType::Bool:
            return qlonglong(value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            return value.toLongLong();
        case QMetaType::Float:
            return value.toDouble();
        default:
            // Other types, such as strings, pass through unchanged.
            return value;
    }
}

}  // namespace

RowSet::RowSet(Database& db, QObject* parent) : QObject(parent), m_db(db) {}

// Only stores the names. An empty table makes Edit return false and Append throw, and a key that
// names no column makes Post and Delete throw.
void RowSet::SetUpdateTable(const QString& table, const QString& keyColumn) {
    m_table = table;
    m_key = keyColumn;
}

void RowSet::Open() {
    // Closing first drops any pending edit and the old rows; Load with a null key then starts on
    // the first visible row.
    Close();
    Load({});
    Q_EMIT opened();
}

void RowSet::Close() {
    // Captured before clearing so the signals below reflect what was open or being edited; closing
    // an already closed set emits nothing.
    const bool wasOpen = IsOpen();
    const bool wasEditing = m_state == State::Edit || m_state == State::Insert;
    m_rows = Rows();
    m_visible.clear();
    m_edit.clear();
    m_changed.clear();
    m_position = -1;
    m_eof = false;
    if (wasOpen) {
        SetState(State::Inactive);
        Q_EMIT reset();
    }
    if (wasEditing) Q_EMIT cancelled();
}

void RowSet::Requery() {
    if (!IsOpen()) {
        Open();
        return;
    }
    // Leave checks run and a pending edit is posted or cancelled before the key is read, so the
    // key is taken from the row as stored.
    CheckLeave();
    CheckBrowseMode();
    QVariant key;
    const int keyColumn = m_key.isEmpty() ? -1 : ColumnIndex(m_key);
    // The current row's stored key, say 42, lets Load return to the row whose key is 42 if the new
    // result still has it; otherwise the first row becomes current.
    if (m_position >= 0 && keyColumn >= 0) key = Stored(Physical(m_position), keyColumn);
    Load(key);
    Q_EMIT opened();
}

void RowSet::Load(const QVariant& keepKey) {
    Rows rows = m_db.Query(m_sql);  // throws before anything of the old rows is lost
    // The new rows go in before the filter is parsed because ParseFilter resolves the column name
    // against m_rows.
    std::swap(m_rows, rows);
    FilterTest test;
    try {
        test = ParseFilter(m_filter);  // the columns are known only now
    } catch (...) {
        // Puts the previous rows back and rethrows the filter error.
        std::swap(m_rows, rows);
        throw;
    }
    m_filterColumn = test.column;
    m_filterProbe = test.probe;
    m_edit.clear();
    m_changed.clear();
    m_eof = false;
    RebuildVisible();
    // Defaults to the first visible row, or -1 when the query or filter leaves none.
    m_position = m_visible.empty() ? -1 : 0;
    const int keyColumn = m_key.isEmpty() ? -1 : ColumnIndex(m_key);
    const Rows::Probe key = Rows::ProbeOf(keepKey);
    // The search runs over visible positions only, so a kept row that the filter hides is not
    // found and the first row stays current.
    if (!key.null && keyColumn >= 0) {
        for (int i = 0; i < Count(); ++i) {
            if (m_rows.Equals(Physical(i), keyColumn, key)) {
                m_position = i;
                break;
            }
        }
    }
    SetState(State::Browse);
    Q_EMIT reset();
    Q_EMIT currentChanged(m_position);
}

void RowSet::SetPosition(int position) {
    if (!IsOpen()) return;
    // Out-of-range targets are clamped: on 10 visible rows SetPosition(99) goes to 9 and
    // SetPosition(-5) goes to 0; with no rows the target is -1.
    const int target = m_visible.empty() ? -1 : std::clamp(position, 0, Count() - 1);
    // Leave checks run only for a real move and may throw before anything changes; a pending edit
    // is still posted or cancelled when staying on the same row.
    if (target != m_position) CheckLeave();
    CheckBrowseMode();
    m_eof = false;
    // Staying on the same row emits nothing, though Eof is cleared.
    if (target == m_position) return;
    m_position = target;
    Q_EMIT currentChanged(m_position);
}

void RowSet::Next() {
    if (!IsOpen()) return;
    // At the last row Next does not move: it settles a pending edit without the leave checks and
    // raises Eof.
    if (m_position + 1 >= Count()) {
        CheckBrowseMode();
        m_eof = true;
        return;
    }
    SetPosition(m_position + 1);
}

void RowSet::Prior() {
    // At the first row, or with no rows, Prior does nothing at all, not even settling an edit.
    if (m_position > 0) SetPosition(m_position - 1);
}

bool RowSet::Locate(const QString& column, const QVariant& value) {
    const int index = ColumnIndex(column);
    if (index < 0 || !IsOpen()) return false;
    // The wanted value is normalised like a stored one, so a QDate or a bool matches the numbers
    // the rows hold.
    const Rows::Probe wanted = Rows::ProbeOf(Normalised(value));
    for (int i = 0; i < Count(); ++i) {
        // The current row is compared by its staged values while an edit is in progress, matching
        // what ValueAt shows.
        const bool found = i == m_position && !m_edit.empty() ? EditedEquals(index, wanted)
                                                              : m_rows.Equals(Physical(i), index, wanted);
        if (found) {
            SetPosition(i);
            return true;
        }
    }
    return false;
}

QVariant RowSet::Stored(int physicalRow, int column) const {
    return m_rows.Value(physicalRow, column);
}

bool RowSet::EditedEquals(int column, const Rows::Probe& probe) const {
    // The row being edited compares by its edited values, through a one-row copy.
    Rows row;
    // A one-column, one-row Rows holding the edited value lets the same Equals comparison used for
    // stored rows apply to it.
    row.columns = QStringList{QString()};
    row.AppendRow();
    row.Set(0, 0, m_edit[size_t(column)]);
    return row.Equals(0, 0, probe);
}

QVariant RowSet::Value(const QString& column) const {
    const int index = ColumnIndex(column);
    if (index < 0 || m_position < 0) return {};
    return ValueAt(m_position, index);
}

QVariant RowSet::ValueAt(int position, int column) const {
    // An out-of-range position or column, including -1 from an unknown column name, reads as null.
    if (position < 0 || position >= Count() || column < 0 || column >= m_rows.columns.size()) return {};
    // Only the current row has staged values; every other row reads from m_rows through the
    // visible mapping.
    if (position == m_position && !m_edit.empty()) return m_edit[size_t(column)];
    return Stored(Physical(position), column);
}

QString RowSet::Text(const QString& column) const {
    const int index = ColumnIndex(column);
    const QVariant v = Value(column);
    if (v.isNull()) return {};
    // Dates and times read as their text ("02.04.2007", "9:05:00"), as the windows cut them up.
    if (IsNumber(v) && DeclaredType(index).startsWith(QStringLiteral("DATE"), Qt::CaseInsensitive))
        return DateTimeText(v);
    // Fifteen significant digits hide binary noise, so 0.1+0.2 shows as 0.3 rather than
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int RowSet::Int(const QString& column) const {
    const QVariant v = Value(column);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Doubles round half away from zero (2.5 gives 3, -2.5 gives -3); NaN, infinities and
        // magnitudes of 2147483647 or more read as 0.
        return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? int(std::lround(d)) : 0;
    }
    // Other values go through QVariant::toInt, so null or non-numeric text gives 0.
    return v.toInt();
}

double RowSet::Number(const QString& column) const {
    return Value(column).toDouble();
}

Money RowSet::MoneyValue(const QString& column) const {
    return Money::fromDouble(Number(column));
}

QDate RowSet::Date(const QString& column) const {
    const QVariant v = Value(column);
    // Only a numeric value converts; null or text gives an invalid QDate.
    return IsNumber(v) ? DateOfNumber(v.toDouble()) : QDate();
}

QTime RowSet::Time(const QString& column) const {
    const QVariant v = Value(column);
    return IsNumber(v) ? TimeOfNumber(v.toDouble()) : QTime();
}

bool RowSet::Bool(const QString& column) const {
    const QVariant v = Value(column);
    // Any non-zero number is true. Text is true only when it reads "true" in any letter case, so
    // "1" stored as text is false.
    if (IsNumber(v)) return v.toDouble() != 0;
    return v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool RowSet::IsNull(const QString& column) const {
    return Value(column).isNull();
}

int RowSet::RequireColumn(const QString& column) const {
    const int index = ColumnIndex(column);
    // Writers use this rather than ColumnIndex so that an unknown name throws instead of indexing
    // m_edit at -1.
    if (index < 0) throw DbError("Немає стовпця " + column + " у наборі даних.");
    return index;
}

void RowSet::SetValue(const QString& column, const QVariant& value) {
    const int index = RequireColumn(column);
    // Fields may be set only after Edit or Append has staged the row in m_edit.
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError("Набір даних не в режимі редагування.");
    QVariant stored = Normalised(value);
    QVariant& slot = m_edit[size_t(index)];
    // Setting the value already staged is a no-op. A value that compares equal but differs in
    // nullness or type, such as the integer 1 against the double 1.0, still counts as a change.
    if (slot == stored && slot.isNull() == stored.isNull() && slot.typeId() == stored.typeId()) return;
    slot = std::move(stored);
    // Each column is recorded once, in the order it was first changed; Post writes the columns in
    // that order.
    if (std::find(m_changed.begin(), m_changed.end(), index) == m_changed.end()) m_changed.push_back(index);
    Q_EMIT rowChanged(m_position);
}

void RowSet::SetDate(const QString& column, const QDate& date) {
    // An invalid date or time is stored as null rather than normalised.
    SetValue(column, date.isValid() ? QVariant(date) : QVariant());
}

void RowSet::SetTime(const QString& column, const QTime& time) {
    SetValue(column, time.isValid() ? QVariant(time) : QVariant());
}

void RowSet::SetMoney(const QString& column, Money amount) {
    SetValue(column, amount.toDouble());
}

bool RowSet::Edit() {
    if (m_state == State::Edit || m_state == State::Insert) return true;
    // Editing needs an open set in browse, a current row and an update table. The first edit check
    // that answers false stops the edit before anything is staged, and the checks after it are not
    // run.
    if (m_state != State::Browse || m_position < 0 || m_table.isEmpty()) return false;
    for (const auto& check : m_editChecks)
        if (!check(*this)) return false;
    const int columns = int(m_rows.columns.size());
    m_edit.clear();
    m_edit.reserve(size_t(columns));
    // Staging copies the whole stored row, so m_edit holds one entry per column while editing.
    for (int c = 0; c < columns; ++c) m_edit.push_back(Stored(Physical(m_position), c));
    m_changed.clear();
    SetState(State::Edit);
    Q_EMIT editStarted();
    return true;
}

void RowSet::Append() {
    if (!IsOpen() || m_table.isEmpty()) throw DbError("Набір даних не можна змінювати.");
    // The leave checks and the settling of a pending edit happen before the new row is added, so
    // an earlier insert is posted or removed first.
    CheckLeave();
    CheckBrowseMode();
    const size_t columns = size_t(m_rows.columns.size());
    m_rows.AppendRow();
    // The new row joins the visible list without the filter test, so it shows even if its values
    // would not pass.
    m_visible.push_back(m_rows.Count() - 1);
    // Remembered so Cancel can return to the row that was current before the insert.
    m_returnPosition = m_position;
    m_position = Count() - 1;
    m_edit.assign(columns, QVariant());
    m_changed.clear();
    m_eof = false;
    SetState(State::Insert);
    Q_EMIT reset();
    Q_EMIT currentChanged(m_position);
}

void RowSet::Post() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    for (const auto& check : m_postChecks) check(*this);  // may throw: the row stays in edit
    // Resolved after the checks; an unknown key column throws here with the row still staged.
    const int keyColumn = RequireColumn(m_key);
    const int physical = Physical(m_position);
    if (m_state == State::Edit) {
        // An edit with nothing changed writes no SQL but still ends the edit and emits posted.
        if (!m_changed.empty()) {
            // Only the changed columns are listed. Changing Name, then Price gives UPDATE "T" SET
            // "Name"=?,"Price"=? WHERE "Id"=?, with the values bound in that order and the key
            // last.
            QString sql = "UPDATE " + Quoted(m_table) + " SET ";
            QVariantList values;
            for (size_t i = 0; i < m_changed.size(); ++i) {
                if (i > 0) sql += u',';
                sql += Quoted(m_rows.columns[m_changed[i]]) + "=?";
                values << m_edit[size_t(m_changed[i])];
            }
            // The key as it was read: an edited key must still find its row.
            sql += " WHERE " + Quoted(m_key) + "=?";
            values << Stored(physical, keyColumn);
            m_db.ExecNative(sql, values);
        }
    } else {
        QString sql = "INSERT INTO " + Quoted(m_table);
        QVariantList values;
        if (m_changed.empty()) {
            // An insert with no field set lets the table supply every value.
            sql += " DEFAULT VALUES";
        } else {
            QString names;
            QString marks;
            for (size_t i = 0; i < m_changed.size(); ++i) {
                if (i > 0) names += u',', marks += u',';
                names += Quoted(m_rows.columns[m_changed[i]]);
                marks += u'?';
                values << m_edit[size_t(m_changed[i])];
            }
            sql += " (" + names + ") VALUES (" + marks + u')';
        }
        m_db.ExecNative(sql, values);
        // When the key was not set, the database's last insert id becomes the key, so the
        // read-back below can find the row.
        if (m_edit[size_t(keyColumn)].isNull()) m_edit[size_t(keyColumn)] = qlonglong(m_db.LastInsertId());
        // Read the row back so the defaults the table fills in show as they are stored.
        const Rows written =
            m_db.QueryNative("SELECT * FROM " + Quoted(m_table) + " WHERE " + Quoted(m_key) + "=?",
                             {m_edit[size_t(keyColumn)]});
        // If the read-back does not find exactly one row, the staged values are kept as they are.
        if (written.Count() == 1) {
            for (int c = 0; c < written.columns.size(); ++c) {
                // Columns are matched by name; table columns that the query does not have are
                // skipped.
                const int mine = ColumnIndex(written.columns[c]);
                if (mine >= 0) m_edit[size_t(mine)] = written.Value(0, c);
            }
        }
    }
    // The written values replace the stored row, so later reads and a Requery key lookup see what
    // was posted.
    for (size_t c = 0; c < m_edit.size(); ++c) m_rows.Set(physical, int(c), m_edit[c]);
    m_edit.clear();
    m_changed.clear();
    SetState(State::Browse);
    Q_EMIT rowChanged(m_position);
    Q_EMIT posted();
}

void RowSet::Cancel() {
    if (m_state == State::Insert) {
        // Append put the new row last in both m_rows and m_visible, so removing the last entries
        // undoes it.
        m_rows.RemoveRow(m_rows.Count() - 1);
        m_visible.pop_back();
        m_edit.clear();
        m_changed.clear();
        // Goes back to the row that was current before Append, clamped to the remaining rows; with
        // none left the position is -1.
        m_position = m_visible.empty() ? -1 : std::clamp(m_returnPosition, 0, Count() - 1);
        SetState(State::Browse);
        Q_EMIT reset();
        Q_EMIT currentChanged(m_position);
        Q_EMIT cancelled();
        return;
    }
    // Outside the edit and insert states Cancel does nothing.
    if (m_state != State::Edit) return;
    m_edit.clear();
    m_changed.clear();
    SetState(State::Browse);
    Q_EMIT rowChanged(m_position);
    Q_EMIT cancelled();
}

void RowSet::Delete() {
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    // With no current row there is nothing to delete.
    if (m_position < 0) return;
    const int keyColumn = RequireColumn(m_key);
    if (m_table.isEmpty()) throw DbError("Набір даних не можна змінювати.");
    const int physical = Physical(m_position);
    const bool wasEditing = m_state == State::Edit;
    // In the edit state the row is deleted by its stored key, and staged changes, even to the key,
    // are discarded.
    m_db.ExecNative("DELETE FROM " + Quoted(m_table) + " WHERE " + Quoted(m_key) + "=?",
                    {Stored(physical, keyColumn)});
    m_edit.clear();
    m_changed.clear();
    m_rows.RemoveRow(physical);
    // Removing a physical row shifts the numbers of later rows, so the visible list is rebuilt
    // rather than patched.
    RebuildVisible();
    // The position stays put unless it now lies past the end: deleting the last of 5 rows at
    // position 4 leaves position 3.
    m_position = m_visible.empty() ? -1 : std::min(m_position, Count() - 1);
    SetState(State::Browse);
    Q_EMIT reset();
    Q_EMIT currentChanged(m_position);
    if (wasEditing) Q_EMIT cancelled();
}

void RowSet::SetFilter(const QString& filter) {
    // An unchanged filter does nothing, not even settling a pending edit.
    if (filter == m_filter) return;
    if (!IsOpen()) {
        // On a closed set the filter is only stored; Load parses it against the columns at the
        // next Open.
        m_filter = filter;
        return;
    }
    const FilterTest test = ParseFilter(filter);  // a wrong filter throws and changes nothing
    CheckLeave();
    CheckBrowseMode();
    m_filter = filter;
    m_filterColumn = test.column;
    m_filterProbe = test.probe;
    RebuildVisible();
    // A new filter always starts on the first visible row.
    m_position = m_visible.empty() ? -1 : 0;
    m_eof = false;
    Q_EMIT reset();
    Q_EMIT currentChanged(m_position);
}

RowSet::FilterTest RowSet::ParseFilter(const QString& text) const {
    FilterTest test;
    const QString filter = text.trimmed();
    // An empty or blank filter gives column -1, which lets every row pass.
    if (filter.isEmpty()) return test;
    const qsizetype equals = filter.indexOf(u'=');
    const QString column = filter.left(equals).trimmed();
    QString value = filter.mid(equals + 1).trimmed();
    // Text without '=', or with nothing before it, gives -1 and throws below, as does an unknown
    // column.
    const int index = equals > 0 ? ColumnIndex(column) : -1;
    if (index < 0) throw DbError("Невірний фільтр: " + text);
    // A value quoted with ' or " is text, and a doubled quote inside stands for one:
    // Name='O''Brien' compares against O'Brien.
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        value.replace(QString(2, quote), QString(quote));
        test.probe = Rows::ProbeOf(value);
    } else {
        bool ok = false;
        // Anything else must read as a number: Id = 5 compares against 5.0, while Id=abc throws.
        const double number = value.toDouble(&ok);
        if (!ok) throw DbError("Невірний фільтр: " + text);
        test.probe = Rows::ProbeOf(number);
    }
    test.column = index;
    return test;
}

bool RowSet::PassesFilter(int physicalRow) const {
    // With no filter column every row passes without a comparison.
    return m_filterColumn < 0 || m_rows.Equals(physicalRow, m_filterColumn, m_filterProbe);
}

void RowSet::RebuildVisible() {
    const int count = m_rows.Count();
    m_visible.clear();
    m_visible.reserve(size_t(count));
    if (m_filterColumn < 0) {
        m_visible.resize(size_t(count));
        // Without a filter the visible list is the identity 0..count-1.
        std::iota(m_visible.begin(), m_visible.end(), 0);
        return;
    }
    for (int row = 0; row < count; ++row)
        if (PassesFilter(row)) m_visible.push_back(row);
}

QString RowSet::DeclaredType(int column) const {
    return column >= 0 && column < m_rows.types.size() ? m_rows.types[column] : QString();
}

int RowSet::DeclaredLength(int column) const {
    // "VARCHAR(100)", "CHAR(2)", "NVARCHAR(50) ...": the number in the first parentheses of a
    // character type. SQLite itself does not enforce it.
    static const QRegularExpression sized(QStringLiteral("^\\s*N?(VAR)?CHAR(ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sized.match(DeclaredType(column));
    if (!match.hasMatch()) return 0;
    bool ok = false;
    const int length = match.captured(3).toInt(&ok);
    // A size of zero, or digits too large for int, also give 0, which means no limit.
    return ok && length > 0 ? length : 0;
}

void RowSet::CheckLeave() {
    // Each check may throw, which stops the caller before the move or reload happens.
    for (const auto& check : m_leaveChecks) check(*this);
}

void RowSet::CheckBrowseMode() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    // Leaving the row keeps what was typed (as a grid does); an untouched row is simply left.
    if (IsModified())
        Post();
    else
        Cancel();
}

void RowSet::SetState(State state) {
    // stateChanged is emitted only on a real change, so setting the same state again stays silent.
    if (state == m_state) return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

}  // namespace orvex
