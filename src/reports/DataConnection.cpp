/*
 * Turns stored rows into the text and column kinds that a report layout reads. ReportValueText
 * picks the printed form from a column's declared type and from its value. RowsConnection reads
 * the row that First and Next point at, column by column. QueryConnection refills those rows by
 * running its statement on Open.
 */
#include "reports/DataConnection.h"

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {

QString ReportValueText(const Rows& rows, int row, int column) {
    if (rows.IsNull(row, column)) return {};
    const QVariant value = rows.Value(row, column);
    // A column with no declared type falls through to the plain cases below.
    const QString type = column < rows.types.size() ? rows.types[column].toUpper() : QString();
    if (type == u"DATETIME") {
        // A time of day alone (a visit's time) prints as "09:05", without its seconds.
        const double number = value.toDouble();
        if (number >= 0 && number < 1) return TimeOfNumber(number).toString(QStringLiteral("HH:mm"));
        return DateTimeText(value);
    }
    if (type == u"CURRENCY") return MoneyText(Money::fromDouble(value.toDouble()));
    // Other doubles keep up to 15 significant digits with a decimal comma: 2.5 prints as "2,5".
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    return value.toString();
}

QList<ReportColumn> RowsConnection::Cols() const {
    QList<ReportColumn> columns;
    for (int c = 0; c < m_rows.columns.size(); ++c) {
        const QString type = c < m_rows.types.size() ? m_rows.types[c].toUpper() : QString();
        ReportColumn column;
        column.name = m_rows.columns[c];
        column.type = type == u"DATETIME" ? ColumnType::DateTime
                      : type == u"INTEGER" ? ColumnType::Integer
                                           : ColumnType::String;
        columns.append(column);
    }
    return columns;
}

QStringList RowsConnection::Row() {
    QStringList values;
    for (int c = 0; c < m_rows.columns.size(); ++c) {
        // Money columns are matched by name, ignoring case; a null one falls through to
        // ReportValueText and prints empty.
        if (m_money.contains(m_rows.columns[c], Qt::CaseInsensitive) && !m_rows.IsNull(m_row, c))
            values.append(MoneyText(Money::fromDouble(m_rows.Value(m_row, c).toDouble())));
        else
            values.append(ReportValueText(m_rows, m_row, c));
    }
    return values;
}

void QueryConnection::Open() {
    SetRows(m_db.Query(m_sql));
}

}  // namespace orvex
