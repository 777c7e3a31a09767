#pragma once

#include <QDate>
#include <QList>

#include "reports/DataConnection.h"
#include "reports/HistoryPrint.h"
#include "scheduling/DayGrid.h"
#include "scheduling/WeekGrid.h"

namespace orvex {

class Database;

// The day list: the main window's day grid, every row below the header; another doctor's patient
// indented, a free hour as its two digits.
class DayPrintConnection : public DataConnection {
public:
    DayPrintConnection() : DataConnection(QStringLiteral("DayPrintConnection")) {}
    void SetGrid(const QList<DayGridRow>& rows, int currentUser);
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;

private:
    QList<DayGridRow> m_rows;
    int m_user = 0;
    int m_row = 0;
};

// The week schedule below its two heading rows: the time and the seven days, for all doctors or one.
class WeekConnection : public DataConnection {
public:
    WeekConnection() : DataConnection(QStringLiteral("WeekConnection")) {}
    void SetGrid(const QList<WeekGridRow>& rows, int doctor);  // doctor: a uid or kAllDoctors
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.size(); }
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;

private:
    QList<WeekGridRow> m_rows;
    int m_doctor = kAllDoctors;
    int m_row = 0;
};

// The daily journal: the rows of the journal query, each with its counts read as it is reached.
class Form037Connection : public DataConnection {
public:
    explicit Form037Connection(Database& db) : DataConnection(QStringLiteral("form037Connection")), m_db(db) {}
    void SetSql(const QString& jetSql) { m_sql = jetSql; }
    void SetToday(const QDate& today) { m_today = today; }
    void Open() override;
    void Restore() override { m_rows = {}; }
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_rows.Count(); }
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;

private:
    Database& m_db;
    QString m_sql;
    QDate m_today;
    Rows m_rows;
    int m_row = 0;
};

// The visits of the history print: their number and day, filtered and coloured by the options.
class VQueryConnection : public DataConnection {
public:
    explicit VQueryConnection(const QString& name = QStringLiteral("vQueryConnection")) : DataConnection(name) {}
    void SetVisits(const Rows& visits, const HistoryOptions& options);
    void First() override { m_row = 0; }
    void Next() override { ++m_row; }
    bool Eof() const override { return m_row >= m_visits.Count(); }
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;
    bool Validate() override;
    const HistoryOptions& options() const { return m_options; }

protected:
    QDate VisitDay() const;
    const Rows& visits() const { return m_visits; }
    int row() const { return m_row; }

private:
    Rows m_visits;
    HistoryOptions m_options;
    int m_row = 0;
};

// One of the four texts of each visit for the history print; a visit with the text empty is left out.
class SectionConnection : public VQueryConnection {
public:
    SectionConnection(const QString& name, const QString& column, const QString& memo, const QString& label)
        : VQueryConnection(name), m_column(column), m_memo(memo), m_label(label) {}
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;
    bool Validate() override;

private:
    QString m_column;
    QString m_memo;
    QString m_label;
};

class SConnection : public SectionConnection {
public:
    SConnection()
        : SectionConnection(QStringLiteral("SConnection"), QStringLiteral("skargy"), QStringLiteral("DataMemo1"),
                            QStringLiteral("Text4")) {}
};
class AConnection : public SectionConnection {
public:
    AConnection()
        : SectionConnection(QStringLiteral("AConnection"), QStringLiteral("anamnez"), QStringLiteral("DataMemo2"),
                            QStringLiteral("Text5")) {}
};
class DConnection : public SectionConnection {
public:
    DConnection()
        : SectionConnection(QStringLiteral("DConnection"), QStringLiteral("diag"), QStringLiteral("DataMemo3"),
                            QStringLiteral("Text6")) {}
};
class LConnection : public SectionConnection {
public:
    LConnection()
        : SectionConnection(QStringLiteral("LConnection"), QStringLiteral("likuv"), QStringLiteral("DataMemo4"),
                            QStringLiteral("Text7")) {}
};

// The reminder window's list: day, patient, text, telephone, "Виконано" for a done one, doctor.
class NagadConnection : public RowsConnection {
public:
    NagadConnection() : RowsConnection(QStringLiteral("nagadConnection")) {}
    QList<ReportColumn> Cols() const override;
    QStringList Row() override;
};

}  // namespace orvex
