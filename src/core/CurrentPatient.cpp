/*
 * Relays the card file's patient RowSet to patient windows. Follow merges the list's cursor, row
 * and reset signals into one `changed` signal. Every reader and writer first checks IsPresent, so
 * with no list, no current row or a destroyed RowSet (the QPointer clears itself) reads return
 * empty values and writes are ignored.
 */
#include "core/CurrentPatient.h"

#include "core/db/RowSet.h"

namespace orvex {

void CurrentPatient::Follow(RowSet* rows) {
    // Drops every connection from the previously followed list, so its signals no longer fire
    // `changed`.
    if (m_rows) disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    if (!rows) return;
    connect(rows, &RowSet::currentChanged, this, &CurrentPatient::changed);
    // Edits to rows other than the one under the cursor are not the current patient's and stay
    // silent.
    connect(rows, &RowSet::rowChanged, this, [this](int position) {
        if (m_rows && position == m_rows->Position()) Q_EMIT changed();
    });
    connect(rows, &RowSet::reset, this, &CurrentPatient::changed);
}

bool CurrentPatient::IsPresent() const {
    return m_rows && m_rows->HasCurrent();
}

bool CurrentPatient::IsListOpen() const {
    return m_rows && m_rows->IsOpen();
}

int CurrentPatient::pid() const {
    return IsPresent() ? m_rows->Int(QStringLiteral("pid")) : 0;
}

QString CurrentPatient::Text(const QString& column) const {
    return IsPresent() ? m_rows->Text(column) : QString();
}

QDate CurrentPatient::Date(const QString& column) const {
    return IsPresent() ? m_rows->Date(column) : QDate();
}

bool CurrentPatient::Edit() {
    return IsPresent() && m_rows->Edit();
}

void CurrentPatient::SetValue(const QString& column, const QVariant& value) {
    if (IsPresent()) m_rows->SetValue(column, value);
}

void CurrentPatient::SetDate(const QString& column, const QDate& date) {
    if (IsPresent()) m_rows->SetDate(column, date);
}

}  // namespace orvex
