#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/Rows.h"

namespace orvex {

class Database;

// What a column of a data connection holds.
enum class ColumnType { String, Integer, DateTime };

struct ReportColumn {
    QString name;
    ColumnType type = ColumnType::String;
    int width = 0;
    QString fullName;
    QString description;
};

// Where a report layout takes its rows from: the engine opens the connection, walks it from First
// to Eof, asks each row whether it is wanted (Validate) and then for its values (Row, one per
// declared column, in order), and restores it at the end.
class DataConnection {
public:
    explicit DataConnection(const QString& name) : m_name(name) {}
    virtual ~DataConnection() = default;
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    const QString& Name() const { return m_name; }

    virtual void Open() {}
    virtual void Restore() {}
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual QList<ReportColumn> Cols() const = 0;
    virtual QStringList Row() = 0;
    virtual bool Validate() { return true; }

    // The colours the current row gives layout objects ("DataText1" → "#ffffff"), set by Row or
    // Validate; the layout reads them as colours.<object> inside the row.
    const QHash<QString, QString>& RowColours() const { return m_rowColours; }

protected:
    void SetRowColour(const QString& object, const QString& colour) { m_rowColours[object] = colour; }

private:
    QString m_name;
    QHash<QString, QString> m_rowColours;
};

// The shown text of a stored value as the reports print it: dates as dd.MM.yyyy (with the time when
// there is one), a time of day alone as 09:05, money with two decimals, the rest as text.
QString ReportValueText(const Rows& rows, int row, int column);

// A connection bound to rows already read (a window's list): its columns and rows are the rows'.
class RowsConnection : public DataConnection {
public:
    using DataConnection::DataConnection;

    void SetRows(const Rows& rows) { m_rows = rows; }
    const Rows& rows() const { return m_rows; }
    // Columns of sums that print as money ("1250,00"), whatever their declared type.
    void SetMoneyColumns(const QStringList& columns) { m_money = columns; }

    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.Count(); }
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;

protected:
    int CurrentRow() const { return m_row; }

private:
    Rows m_rows;
    QStringList m_money;
    int m_row = 0;
};

// A connection bound to a query: Open runs it (a failure throws DbError), Restore lets the rows go.
class QueryConnection : public RowsConnection {
public:
    QueryConnection(const QString& name, Database& db) : RowsConnection(name), m_db(db) {}

    void SetSql(const QString& jetSql) { m_sql = jetSql; }
    const QString& Sql() const { return m_sql; }
    void Open() override;
    void Restore() override { SetRows({}); }

private:
    Database& m_db;
    QString m_sql;
};

}  // namespace orvex
