#pragma once

#include <QDate>
#include <QWidget>
#include <memory>

#include "reports/ReportSet.h"

namespace orvex {

class Context;

// The report window: never shown itself, it holds the reports with their connections, puts the
// preview window and the print dialog behind them, and runs the print commands of the main menu.
class TReportForm : public QWidget {
    Q_OBJECT
public:
    explicit TReportForm(Context& ctx, QWidget* parent = nullptr);
    ~TReportForm() override;

    ReportSet& reports() { return *m_reports; }
    // Shows reports in the preview window again (after a test put its own presenter in place).
    void UsePreviewWindow();

    // The main menu's reports: each asks for the doctor and the period first.
    void PrintFinancial();        // "Фінансовий": the administrator's password first
    void PrintCommonFinancial();  // "Узагальнений фін. звіт": the same
    void PrintDailyTreatment(const QDate& day);  // "Лікування щоденний": that day
    void PrintForm037(const QDate& day);         // "Форма 037/o": that day

    // The schedules' prints: the day list of the main window, the week schedule and the reminders.
    void PrintDayList(const QDate& day);
    void PrintWeek(const QDate& day, int doctor, const QString& doctorText);  // doctor: uid or kAllDoctors
    void PrintReminders(const Rows& list, const QString& doctorText, const QDate& day);
    void PrintAudit(const Rows& lines, const QString& heading);

private:
    bool AskPeriod(ReportRequest& request, std::optional<QDate> day);

    Context& m_ctx;
    std::unique_ptr<ReportSet> m_reports;
    std::unique_ptr<ReportPresenter> m_presenter;
};

}  // namespace orvex
