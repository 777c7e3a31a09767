#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "reports/DataConnection.h"
#include "reports/HistoryPrint.h"
#include "reports/ReportConnections.h"
#include "reports/ReportEngine.h"

namespace orvex {

class Database;

// What a report of the main menu covers: the doctor entry chosen (its text, and the uid, none for
// "Усі лікарі") and the period.
struct ReportRequest {
    QString doctorText;
    std::optional<int> doctor;
    QDate start;
    QDate end;
};

// Every printed report with the connections it reads: each print prepares its statements and
// connections, then opens the project, selects the report, sets the parameters, executes to the
// engine's destination and closes.
class ReportSet {
public:
    explicit ReportSet(Database& db);

    ReportEngine& engine() { return m_engine; }

    void PrintDayList(const QList<DayGridRow>& rows, int currentUser, const QString& doc, const QDate& day);
    // headings: the seven date headings of the week grid; doctor: a uid or kAllDoctors.
    void PrintWeek(const QList<WeekGridRow>& rows, int doctor, const QString& doc, const QStringList& headings,
                   const QDateTime& now);
    void PrintReminders(const Rows& reminders, const QString& doc, const QDate& day, const QDate& today);
    void PrintPayList(const Rows& payments, const QString& pname, const QDate& today);
    void PrintCard(int pid);       // "Друк медичної картки", form 043/o
    void PrintCardSheet(int pid, const QDate& today);  // "Карта пацієнта"
    void PrintHistory(int pid, const HistoryOptions& options);
    void PrintFinancial(const ReportRequest& request);
    void PrintDailyTreatment(const ReportRequest& request);
    void PrintForm037(const ReportRequest& request, const QDate& today);
    void PrintCommonFinancial(const ReportRequest& request);
    // The trail of changes a reader is shown (AuditPrintRows), under its heading.
    void PrintAudit(const Rows& lines, const QString& heading, const QDate& today);

private:
    void Run(const QString& report, const QList<std::pair<QString, QString>>& parameters);

    Database& m_db;
    ReportEngine m_engine;
    DayPrintConnection m_day;
    WeekConnection m_week;
    NagadConnection m_nagad;
    RowsConnection m_audit;
    RowsConnection m_payList;
    QueryConnection m_pacList;
    QueryConnection m_vidv;
    QueryConnection m_plan;
    VQueryConnection m_vQuery;
    SConnection m_s;
    AConnection m_a;
    DConnection m_d;
    LConnection m_l;
    QueryConnection m_fin;
    QueryConnection m_lik;
    Form037Connection m_form037;
    QueryConnection m_users;
    QueryConnection m_payments;
    QueryConnection m_work;
};

}  // namespace orvex
