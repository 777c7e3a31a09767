#pragma once

#include <functional>

#include <QDate>
#include <QHash>
#include <QKeySequence>
#include <QMainWindow>

#include "core/Shell.h"

class QAction;
class QCalendarWidget;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace orvex {

class Context;
class DayGridPanel;
class NetStatusPanel;
class RefreshTimer;

// The window a logged-in user works in: the menus, the calendar and the day's appointments, the
// buttons to the card file and the schedules, the clock, the reminder button, and the refresh
// timers that carry out other workstations' change notifications. The program's shell: the other
// windows reach it only through Context::shell.
class TMainForm : public QMainWindow, public Shell {
    Q_OBJECT
public:
    explicit TMainForm(Context& ctx, QWidget* parent = nullptr);
    ~TMainForm() override;

    // After a successful login: starts the clock and shows the window for the current user.
    void LoggedIn() override;
    // Hides this window and asks for a login again.
    void SwitchUser() override;
    bool IsShown() const override { return isVisible(); }
    QDate ChosenDay() const override;
    void EndProgram() override;

    void DispatchNotification(const QString& word);
    void OpenCardByName(const QString& name) override;
    void OpenCardById(int pid) override;

    void ReloadDayGrid();
    void RefreshReminderIndicator();
    void ClockTick(const QTime& now);  // Timer1's tick, for a given moment
    void BlinkTick();                  // Timer2's tick
    // Enables the menu items and buttons for the current user and the windows that exist.
    void ApplyRights();

    // Menu items by their path of captions without "&", e.g. "Налаштування/Базові налаштування".
    QAction* action(const QString& path) const { return m_actions.value(path); }

    QTimer* Timer1 = nullptr;  // clock, 300 ms
    QTimer* Timer2 = nullptr;  // reminder button blinking, 500 ms
    // The refresh timers a notification word sets going; each emits its notification when it fires.
    RefreshTimer* NznRTimer = nullptr;
    RefreshTimer* CRDRTimer = nullptr;
    RefreshTimer* VidvRTimer = nullptr;
    RefreshTimer* NagadTimer = nullptr;

    struct Ui {
        QCalendarWidget* calendar = nullptr;
        QPushButton* userPanel = nullptr;
        QPushButton* reminderButton = nullptr;
        QLabel* clock = nullptr;
        QTableWidget* dayGrid = nullptr;
        DayGridPanel* dayPanel = nullptr;  // the day's appointments around dayGrid, with the booking panel
        QPushButton* cardButton = nullptr;
        QPushButton* weekButton = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* searchButton = nullptr;
        QPushButton* exitButton = nullptr;
        NetStatusPanel* netStatus = nullptr;  // the network's icons and status, its "-netdebug" lists
    } ui;

Q_SIGNALS:
    void dayGridReloaded();  // the clock's hour, a refresh or another day chosen

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The day grid's columns follow the grid's own width, which the layout settles after the
    // window's resize (and on the first showing).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QWidget* BuildLeftPanel();
    QWidget* BuildDayPanel();
    QAction* AddItem(QMenu* menu, const QString& path, const QString& caption, void (TMainForm::*slot)(),
                     const QKeySequence& shortcut = {});
    void CardRefreshTick(bool secondTick);
    void ShowReminders();
    void StartBlinking();
    void FitGridColumns();
    void OpenCard(const QString& column, const QVariant& value);
    void OpenCardFile();
    void OpenSearch();
    void OpenWeek();
    void OpenReminders();
    void OpenFirms();       // "Довідник" → "Фірми"
    void OpenColleagues();  // "Довідник" → "Колеги"

    void OpenUsers();
    void OpenAuditJournal();  // "Журнал змін"
    void OpenBaseSettings();
    void ChangePassword();
    void OpenHelp();
    void OpenAbout();
    void EditTemplateMenu(const std::function<bool()>& edit);
    void EditComplaintsMenu();
    void EditObjectiveMenu();
    void EditDiagnosisMenu();
    void EditTreatmentMenu();
    void OpenForm039();
    void OpenForm20();
    void PrintDayList();  // "Друк"
    void PrintFinancial();
    void PrintCommonFinancial();
    void PrintDailyTreatment();
    void PrintForm037();

    Context& m_ctx;
    QHash<QString, QAction*> m_actions;
    int m_blinks = 0;
    QDate m_startDate;  // the calendar's day on every showing
    QString m_lastHour;
};

}  // namespace orvex
