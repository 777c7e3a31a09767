/*
 * Main window of the program: menus, a left panel and a day grid panel with a network status line.
 * The left panel holds the user button, calendar, clock, reminder button and commands. The
 * constructor wires four RefreshTimers that emit the context's notifications. Words arriving from
 * the network go through DispatchNotification, which restarts or fires those timers or hands
 * anything else back to the network. The calendar's selected day drives the day grid, the reminder
 * indicator and the day-based reports, the week schedule and the reminders. Menu actions are kept
 * in m_actions under a "menu/caption" path so ApplyRights can find them after each login's
 * showEvent. Other windows are reached through the context's window set.
 */
#include "app/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "users/TAuditForm.h"
#include "core/Context.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/MenuAccess.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/RefreshTimer.h"
#include "core/Role.h"
#include "reports/ReportPreview.h"
#include "reports/ReportSet.h"
#include "reports/TReportForm.h"
#include "core/Settings.h"
#include "app/TAboutForm.h"
#include "app/TMainOptionsForm.h"
#include "network/NetStatusPanel.h"
#include "patients/PatientList.h"
#include "patients/TFindForm.h"
#include "patients/TDovForm.h"
#include "patients/TKartForm.h"
#include "scheduling/DayGridPanel.h"
#include "reports/TF20DataForm.h"
#include "reports/Tf39Form.h"
#include "scheduling/DueReminders.h"
#include "scheduling/TWeekForm.h"
#include "scheduling/TnagadForm.h"
#include "templates/TDMenuEditForm.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TSAMenuEditForm.h"
#include "users/Accounts.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

// The shared minimum height keeps all the left panel's command buttons the same size.
QPushButton* Button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setMinimumHeight(30);
    return b;
}

}  // namespace

TMainForm::TMainForm(Context& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Orvex"));
    resize(1024, 700);
    // Captured once. showEvent puts the calendar back on this day at every show, so after a user
    // switch the calendar returns to the program's start day, not to the current one.
    m_startDate = QDate::currentDate();

    BuildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(BuildLeftPanel());
    layout->addWidget(BuildDayPanel(), 1);
    setCentralWidget(central);

    Timer1 = new QTimer(this);
    // Ticks several times a second, so the seconds shown never skip. It starts only in LoggedIn
    // and stops only in closeEvent.
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, [this] { ClockTick(QTime::currentTime()); });
    Timer2 = new QTimer(this);
    // Each 500 ms tick flips the reminder button's visibility while it blinks.
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &TMainForm::BlinkTick);

    Notifications& n = m_ctx.notifications;
    // Each timer only signals; the listeners do the reloading. Only the card timer uses the
    // second-tick flag.
    NznRTimer = new RefreshTimer([&n](bool) { Q_EMIT n.appointmentRefresh(); }, this);
    CRDRTimer = new RefreshTimer([this](bool second) { CardRefreshTick(second); }, this);
    VidvRTimer = new RefreshTimer([&n](bool) { Q_EMIT n.visitRefresh(); }, this);
    NagadTimer = new RefreshTimer([&n](bool) { Q_EMIT n.reminderRefresh(); }, this);
    // What this window shows itself: the day's appointments and the reminder button. The week
    // schedule and the patient's appointment list reload on the appointment refresh too.
    // A booking being typed is not disturbed: the panel reloads the grid when it closes.
    connect(&n, &Notifications::appointmentRefresh, this, [this] {
        if (!ui.dayPanel->IsBooking()) Guarded([this] { ReloadDayGrid(); });
    });
    connect(&n, &Notifications::reminderRefresh, this, &TMainForm::ShowReminders);

    // The item is always disabled because it has no slot. Here only its visibility follows the
    // network debug setting.
    action(QStringLiteral("Налаштування/Rep"))->setVisible(m_ctx.netDebug);

    // Every word from the network passes through this window from now on.
    m_ctx.network->dispatch = [this](const QString& word) { DispatchNotification(word); };
    // Both keys are read in one pass, then picked out by GetSettingInt and GetSettingText.
    const QString net = ReadSettingsGroup(WorkstationSettingsPath(), QStringLiteral("RTIME;NETBASE;"));
    // On the database server the workstations share their refreshes whatever the network role says.
    const bool onServer = m_ctx.db.engine() == Engine::PostgreSQL;
    if (WorkstationRole() != Role::StandAlone || onServer) {
        const int interval = GetSettingInt(QStringLiteral("RTIME"), net);
        for (RefreshTimer* t : {NznRTimer, CRDRTimer, VidvRTimer, NagadTimer})
            t->SetInterval(interval > 0 ? interval : 4000);
    }
    // Only file-sharing workstations start the network. A network role with no usable shared path
    // is reported instead of started.
    if (WorkstationRole() != Role::StandAlone && !onServer) {
        if (FileUsable(GetSettingText(QStringLiteral("NETBASE"), net)))
            m_ctx.network->StartNetwork();
        else
            ReportUnusableNetBase(m_ctx);
    }

    // During construction the database may still be closed; the selection handler then returns
    // without reloading.
    ui.calendar->setSelectedDate(m_startDate);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // F10 goes through close(), so closeEvent's checks for clients and unsaved edits still apply.
    connect(f10, &QShortcut::activated, this, &TMainForm::close);
    m_ctx.shell = this;
}

TMainForm::~TMainForm() {
    // Cleared only when still pointing here, so a later window's registration is not wiped.
    if (m_ctx.shell == this) m_ctx.shell = nullptr;
}

QAction* TMainForm::AddItem(QMenu* menu, const QString& path, const QString& caption,
                            void (TMainForm::*slot)(), const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    // An empty sequence leaves the action with no shortcut.
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    else
        a->setEnabled(false);  // not carried out from this window ("Мережа", "Rep")
    // Remembers whether the item has a command, so ApplyRights can never enable a slotless item,
    // whatever the rights say.
    a->setProperty("available", slot != nullptr);
    // The key is the menu path plus the caption without its ampersand. For example, "Картотека"
    // added under "Реєстратура" is stored as "Реєстратура/Картотека", the form ApplyRights uses.
    m_actions.insert(path + u'/' + QString(caption).remove(u'&'), a);
    return a;
}

void TMainForm::BuildMenus() {
    QMenu* book = menuBar()->addMenu(QStringLiteral("&Довідник"));
    const QString b = QStringLiteral("Довідник");
    AddItem(book, b, QStringLiteral("Фірми"), &TMainForm::OpenFirms);
    AddItem(book, b, QStringLiteral("Колеги"), &TMainForm::OpenColleagues);

    QMenu* reg = menuBar()->addMenu(QStringLiteral("&Реєстратура"));
    const QString r = QStringLiteral("Реєстратура");
    AddItem(reg, r, QStringLiteral("Картотека"), &TMainForm::OpenCardFile,
            QKeySequence(QStringLiteral("Ctrl+K")));
    AddItem(reg, r, QStringLiteral("Пошук"), &TMainForm::OpenSearch, QKeySequence(QStringLiteral("Ctrl+F")));
    AddItem(reg, r, QStringLiteral("Тижневий графік"), &TMainForm::OpenWeek,
            QKeySequence(QStringLiteral("Ctrl+W")));
    AddItem(reg, r, QStringLiteral("Нагадування"), &TMainForm::OpenReminders);

    QMenu* rep = menuBar()->addMenu(QStringLiteral("&Звіт"));
    const QString z = QStringLiteral("Звіт");
    AddItem(rep, z, QStringLiteral("Фінансовий"), &TMainForm::PrintFinancial);
    AddItem(rep, z, QStringLiteral("Узагальнений фін. звіт"), &TMainForm::PrintCommonFinancial);
    AddItem(rep, z, QStringLiteral("Лікування щоденний"), &TMainForm::PrintDailyTreatment);
    QMenu* moz = rep->addMenu(QStringLiteral("Звітність МОЗ"));
    // The submenu's own action is stored so one enable call turns the whole submenu on or off.
    m_actions.insert(z + QStringLiteral("/Звітність МОЗ"), moz->menuAction());
    const QString zm = z + QStringLiteral("/Звітність МОЗ");
    AddItem(moz, zm, QStringLiteral("Форма 037/o"), &TMainForm::PrintForm037);
    AddItem(moz, zm, QStringLiteral("Форма 039-2/o"), &TMainForm::OpenForm039);
    AddItem(moz, zm, QStringLiteral("Форма №20"), &TMainForm::OpenForm20);

    QMenu* set = menuBar()->addMenu(QStringLiteral("&Налаштування"));
    const QString n = QStringLiteral("Налаштування");
    AddItem(set, n, QStringLiteral("Базові налаштування"), &TMainForm::OpenBaseSettings);
    AddItem(set, n, QStringLiteral("Користувачі та паролі"), &TMainForm::OpenUsers);
    AddItem(set, n, QStringLiteral("Змінити пароль"), &TMainForm::ChangePassword);
    AddItem(set, n, QStringLiteral("Журнал змін"), &TMainForm::OpenAuditJournal);
    AddItem(set, n, QStringLiteral("Мережа"), nullptr);
    QMenu* menus = set->addMenu(QStringLiteral("Налаштування меню"));
    const QString nm = n + QStringLiteral("/Налаштування меню");
    AddItem(menus, nm, QStringLiteral("Скарги"), &TMainForm::EditComplaintsMenu);
    AddItem(menus, nm, QStringLiteral("Об`єктивно"), &TMainForm::EditObjectiveMenu);
    AddItem(menus, nm, QStringLiteral("Діагнози"), &TMainForm::EditDiagnosisMenu);
    AddItem(menus, nm, QStringLiteral("Лікування"), &TMainForm::EditTreatmentMenu);
    AddItem(set, n, QStringLiteral("Rep"), nullptr);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Д&овідка"));
    const QString d = QStringLiteral("Довідка");
    AddItem(help, d, QStringLiteral("Допомога"), &TMainForm::OpenHelp);
    AddItem(help, d, QStringLiteral("Про програму..."), &TMainForm::OpenAbout);
}

QWidget* TMainForm::BuildLeftPanel() {
    auto* panel = new QWidget(this);
    // Fixed width so the calendar and buttons do not stretch with the window; the day panel takes
    // the rest.
    panel->setFixedWidth(260);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);

    ui.userPanel = new QPushButton(panel);
    ui.userPanel->setToolTip(QStringLiteral("Клацніть мишою для зміни користувача"));
    ui.userPanel->setMinimumHeight(36);
    ui.userPanel->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: bold; text-align: left; padding-left: 8px; }"));
    connect(ui.userPanel, &QPushButton::clicked, this, &TMainForm::SwitchUser);
    v->addWidget(ui.userPanel);

    ui.calendar = new QCalendarWidget(panel);
    ui.calendar->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    ui.calendar->setFirstDayOfWeek(Qt::Monday);
    ui.calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui.calendar->setGridVisible(true);
    // Every change of the day, by mouse or keyboard: what is printed, booked and reminded of is
    // always the day shown.
    connect(ui.calendar, &QCalendarWidget::selectionChanged, this, [this] {
        // The handler fires for the constructor's initial date too, before any database is open;
        // it returns early then.
        if (!m_ctx.db.IsOpen()) return;
        Guarded([this] {
            ReloadDayGrid();
            RefreshReminderIndicator();
        });
    });
    v->addWidget(ui.calendar);

    ui.clock = new QLabel(panel);
    ui.clock->setAlignment(Qt::AlignCenter);
    ui.clock->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    v->addWidget(ui.clock);

    ui.reminderButton = Button(QStringLiteral("Нагадування"), panel);
    ui.reminderButton->setToolTip(QStringLiteral("Переглянути нагадування"));
    ui.reminderButton->setStyleSheet(QStringLiteral("QPushButton { color: #b00020; font-weight: bold; }"));
    connect(ui.reminderButton, &QPushButton::clicked, this, &TMainForm::OpenReminders);
    // Hidden until RefreshReminderIndicator finds reminders due for the shown day.
    ui.reminderButton->hide();
    v->addWidget(ui.reminderButton);

    ui.cardButton = Button(QStringLiteral("Картотека"), panel);
    ui.weekButton = Button(QStringLiteral("Тижневий графік"), panel);
    ui.printButton = Button(QStringLiteral("Друк"), panel);
    ui.searchButton = Button(QStringLiteral("Пошук пацієнтів"), panel);
    connect(ui.cardButton, &QPushButton::clicked, this, &TMainForm::OpenCardFile);
    connect(ui.weekButton, &QPushButton::clicked, this, &TMainForm::OpenWeek);
    connect(ui.searchButton, &QPushButton::clicked, this, &TMainForm::OpenSearch);
    connect(ui.printButton, &QPushButton::clicked, this, &TMainForm::PrintDayList);
    for (QPushButton* button : {ui.cardButton, ui.weekButton, ui.printButton, ui.searchButton})
        v->addWidget(button);
    v->addStretch(1);
    ui.exitButton = Button(QStringLiteral("Вихід"), panel);
    connect(ui.exitButton, &QPushButton::clicked, this, &TMainForm::close);
    v->addWidget(ui.exitButton);
    return panel;
}

QWidget* TMainForm::BuildDayPanel() {
    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);

    ui.dayPanel = new DayGridPanel(m_ctx, panel);
    ui.dayGrid = ui.dayPanel->ui.grid;
    // The viewport is watched, not the grid, because column widths must follow the visible area,
    // which excludes the scroll bars.
    ui.dayGrid->viewport()->installEventFilter(this);
    connect(ui.dayPanel, &DayGridPanel::bookingPanelShown, this,
            [this](bool shown) { ui.calendar->setEnabled(!shown); });
    connect(ui.dayPanel, &DayGridPanel::reloadRequested, this,
            [this] { Guarded([this] { ReloadDayGrid(); }); });
    v->addWidget(ui.dayPanel, 1);

    ui.netStatus = new NetStatusPanel(m_ctx, statusBar(), panel);
    // The network panel can replace the window title, for example while the network state changes.
    connect(ui.netStatus, &NetStatusPanel::captionChanged, this, &TMainForm::setWindowTitle);
    v->addWidget(ui.netStatus);
    return panel;
}

// The report commands: the report window asks for the period (the day ones start at the
// calendar's day) and checks the rights itself.
// The day list prints the rows on screen, not a fresh reading that could differ from them.
void TMainForm::PrintDayList() {
    // The report set receives the user's number, the name on the user button and the panel's own
    // day along with the rows.
    PreviewReport(m_ctx, [&](ReportSet& reports) {
        reports.PrintDayList(ui.dayPanel->rows(), m_ctx.user.number, ui.userPanel->text(), ui.dayPanel->day());
    });
}

void TMainForm::PrintFinancial() {
    if (m_ctx.windows.report) m_ctx.windows.report->PrintFinancial();
}

void TMainForm::PrintCommonFinancial() {
    if (m_ctx.windows.report) m_ctx.windows.report->PrintCommonFinancial();
}

void TMainForm::PrintDailyTreatment() {
    // Day-based reports take the calendar's day; the financial ones pick their own period.
    if (m_ctx.windows.report) m_ctx.windows.report->PrintDailyTreatment(ui.calendar->selectedDate());
}

void TMainForm::PrintForm037() {
    if (m_ctx.windows.report) m_ctx.windows.report->PrintForm037(ui.calendar->selectedDate());
}

void TMainForm::EndProgram() {
    orvex::EndProgram(m_ctx);
}

QDate TMainForm::ChosenDay() const {
    return ui.calendar->selectedDate();
}

void TMainForm::LoggedIn() {
    // The clock keeps running while the window is hidden for a user switch, since nothing here
    // stops it.
    Timer1->start();
    show();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    {
        // Blocks the selection signal so the date change does not reload; the single reload below
        // does it once.
        const QSignalBlocker block(ui.calendar);
        ui.calendar->setSelectedDate(m_startDate);
    }
    setWindowTitle(QStringLiteral("Orvex  [") + m_ctx.user.name + u']');
    ui.userPanel->setText(m_ctx.user.name);
    ApplyRights();
    Guarded([this] {
        ReloadDayGrid();
        RefreshReminderIndicator();
    });
    // Blinks only when the reload just made the button visible.
    if (ui.reminderButton->isVisible()) StartBlinking();
}

void TMainForm::ApplyRights() {
    const MenuAccess access = MenuAccessFor(m_ctx.user);
    auto set = [this](const char* path, bool allowed) {
        QAction* a = action(QString::fromUtf8(path));
        // Both the user's right and the item's own availability are needed for the item to be
        // enabled.
        a->setEnabled(allowed && a->property("available").toBool());
    };
    set("Налаштування/Користувачі та паролі", access.usersAndPasswords);
    set("Налаштування/Журнал змін", access.usersAndPasswords);
    set("Налаштування/Базові налаштування", access.baseSettings);
    set("Налаштування/Мережа", access.network);
    set("Звіт/Фінансовий", access.financial);
    set("Звіт/Узагальнений фін. звіт", access.financial);
    set("Звіт/Лікування щоденний", access.dailyTreatment);
    // Set directly because the submenu's action has no availability property, which would read as
    // false in the helper above.
    action(QStringLiteral("Звіт/Звітність МОЗ"))->setEnabled(access.healthReports);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Every resize of the visible area refits the columns. The event is never consumed.
    if (watched == ui.dayGrid->viewport() && event->type() == QEvent::Resize) FitGridColumns();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::FitGridColumns() {
    // The patient's name first, the time in the last seventh.
    const int width = ui.dayGrid->viewport()->width();
    // For a 700-pixel viewport, the time column gets 100 and the name column 600. Any remainder of
    // the division goes to the name column.
    ui.dayGrid->setColumnWidth(1, width / 7);
    ui.dayGrid->setColumnWidth(0, width - width / 7);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Only a server workstation with connected clients asks. Answering no keeps the program
    // running.
    if (WorkstationRole() == Role::Server && m_ctx.network->ConnectedClients() > 0 &&
        !AskYesNo(QStringLiteral("Є активні мережеві під`єднання! Ви дійсно бажаєте закрити програму ?"))) {
        event->ignore();
        return;
    }
    // The card file saves what is being edited; an edit it cannot save keeps the program running.
    if (TKartForm* kart = m_ctx.windows.kart.get(); kart && kart->isVisible() && !kart->close()) {
        event->ignore();
        return;
    }
    event->accept();
    Timer1->stop();
    // The clock stops before the program ends.
    orvex::EndProgram(m_ctx);
}

void TMainForm::SwitchUser() {
    Windows& w = m_ctx.windows;
    // An edit the card file cannot save keeps this user working.
    if (w.kart && w.kart->isVisible() && !w.kart->close()) return;
    // The window hides before the modal login. Nothing here shows it again.
    hide();
    if (w.login) w.login->exec();
}

void TMainForm::ClockTick(const QTime& now) {
    const QString text = now.toString(QStringLiteral("HH:mm:ss"));
    // The label is set only when the text changes, so the fast ticks do not repaint the same
    // second.
    if (text != ui.clock->text()) ui.clock->setText(text);
    const QString hour = text.section(u':', 0, 0);
    // The grid reloads once per hour change, so a new hour's rows show without any user action.
    if (hour != m_lastHour) {
        m_lastHour = hour;
        Guarded([this] { ReloadDayGrid(); });
    }
}

void TMainForm::ReloadDayGrid() {
    ui.dayPanel->Reload(ui.calendar->selectedDate());
    RefreshReminderIndicator();
    // Emitted after the grid and the reminder indicator are both current.
    Q_EMIT dayGridReloaded();
}

void TMainForm::RefreshReminderIndicator() {
    // The check uses the user and the calendar's day, not today.
    ui.reminderButton->setVisible(HasDueReminders(m_ctx.db, m_ctx.user, ui.calendar->selectedDate()));
}

void TMainForm::StartBlinking() {
    m_blinks = 0;
    Timer2->start();
}

void TMainForm::BlinkTick() {
    ui.reminderButton->setVisible(!ui.reminderButton->isVisible());
    // Six 500-ms flips take three seconds. The final step leaves the button visible whatever the
    // last flip did.
    if (++m_blinks >= 6) {
        m_blinks = 0;
        Timer2->stop();
        ui.reminderButton->setVisible(true);
    }
}

void TMainForm::DispatchNotification(const QString& word) {
    // Card and visit words only restart their timers. Appointment and reminder words refresh at
    // once and then restart. The menu word is relayed at once. Any other word is treated as an
    // answer for the network.
    if (word == kCardRefresh) {
        CRDRTimer->Restart();
    } else if (word == kAppointmentRefresh) {
        NznRTimer->RefreshNowAndRestart();
    } else if (word == kVisitRefresh) {
        VidvRTimer->Restart();
    } else if (word == kReminderRefresh) {
        NagadTimer->RefreshNowAndRestart();
    } else if (word == kMenuRefresh) {
        Q_EMIT m_ctx.notifications.menuRefresh();
    } else {
        m_ctx.network->ReceiveAnswer(word);
    }
}

void TMainForm::CardRefreshTick(bool secondTick) {
    Q_EMIT m_ctx.notifications.cardRefresh();
    // On the card timer's second tick, appointments are refreshed too and their timer's count
    // starts over.
    if (secondTick) {
        NznRTimer->RefreshNow();
        NznRTimer->ResetCount();
    }
}

void TMainForm::ShowReminders() {
    // The reminders window reloads itself on the same notification once it exists.
    Guarded([this] { RefreshReminderIndicator(); });
    // Blinks only when reminders are due after the refresh.
    if (ui.reminderButton->isVisible()) StartBlinking();
}

void TMainForm::OpenCardByName(const QString& name) {
    // The column names select how the patient is looked up: by name here, by number below.
    OpenCard(QStringLiteral("pname"), name);
}

void TMainForm::OpenCardById(int pid) {
    OpenCard(QStringLiteral("pid"), pid);
}

void TMainForm::OpenCard(const QString& column, const QVariant& value) {
    Guarded([&] {
        const QString group = GroupNameOfPatient(m_ctx.db, column, value);
        // The lookup still runs when there is no card window; its result is then dropped.
        if (!m_ctx.windows.kart) return;
        // Deleted since it was shown (on another workstation): said, not silently ignored.
        if (group.isEmpty())
            ShowWarning(QStringLiteral("Не вдається відкрити картку цього пацієнта !"));
        else
            m_ctx.windows.kart->LocatePatient(group, column, value);
    });
}

void TMainForm::OpenSearch() {
    if (m_ctx.windows.find) m_ctx.windows.find->Find(TFindForm::CardMode);
}

void TMainForm::OpenWeek() {
    if (m_ctx.windows.week) m_ctx.windows.week->OpenModal(ui.calendar->selectedDate());
}

void TMainForm::OpenReminders() {
    if (!m_ctx.windows.nagad) return;
    m_ctx.windows.nagad->Open(ui.calendar->selectedDate());
    // Reminders may have changed in the modal window, so the grid and the indicator are reloaded
    // after it.
    Guarded([this] { ReloadDayGrid(); });
}

void TMainForm::OpenFirms() {
    if (m_ctx.windows.dov) m_ctx.windows.dov->Open(true);
}

void TMainForm::OpenColleagues() {
    if (m_ctx.windows.dov) m_ctx.windows.dov->Open(false);
}

void TMainForm::OpenCardFile() {
    if (TKartForm* kart = m_ctx.windows.kart.get()) {
        kart->show();
        kart->raise();
        kart->activateWindow();
    }
}

// The menu items are disabled without the right; the actions check it again, whatever starts them.
void TMainForm::OpenUsers() {
    if (!MenuAccessFor(m_ctx.user).usersAndPasswords) return;
    // The rights check comes first, so a missing right stops the command even when the window
    // exists.
    if (m_ctx.windows.userCfg) m_ctx.windows.userCfg->exec();
}

void TMainForm::OpenAuditJournal() {
    if (m_ctx.windows.audit) m_ctx.windows.audit->OpenJournal();  // checks the right itself
}

void TMainForm::OpenBaseSettings() {
    if (!MenuAccessFor(m_ctx.user).baseSettings) return;
    if (m_ctx.windows.mainOptions) m_ctx.windows.mainOptions->exec();
}

void TMainForm::ChangePassword() {
    Guarded([this] {
        ChangeOwnPassword(m_ctx.db, m_ctx.user, [this](bool askOld) {
            // Without a password window an empty entry is returned for ChangeOwnPassword to
            // handle.
            return m_ctx.windows.pass ? m_ctx.windows.pass->Ask(askOld) : PasswordEntry{};
        });
    });
}

void TMainForm::OpenHelp() {
    const QString help = ProgramFolder() + "OrvexHelp.hlp";
    // A missing file and a failed open give the same warning, naming the path that was tried.
    if (!QFileInfo::exists(help) || !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        ShowWarning(QStringLiteral("Не вдається відкрити файл довідки ") + help);
}

void TMainForm::OpenAbout() {
    if (m_ctx.windows.about) m_ctx.windows.about->exec();
}

// The template editors. A save reaches the other workstations through "menurefresh"; here the
// card file's menus are rebuilt at once.
void TMainForm::EditTemplateMenu(const std::function<bool()>& edit) {
    // The right is checked here for all four editors, whichever menu item started them.
    if (!MayEditMenus(m_ctx.user)) return;
    // Only a saved edit, reported as true, rebuilds the menus.
    if (edit()) Q_EMIT m_ctx.notifications.menuRefresh();
}

void TMainForm::EditComplaintsMenu() {
    EditTemplateMenu([this] { return m_ctx.windows.saMenuEdit->Edit(TSAMenuEditForm::Mode::Complaints); });
}

void TMainForm::EditObjectiveMenu() {
    EditTemplateMenu([this] { return m_ctx.windows.saMenuEdit->Edit(TSAMenuEditForm::Mode::Objective); });
}

void TMainForm::EditDiagnosisMenu() {
    EditTemplateMenu([this] { return m_ctx.windows.dMenuEdit->Edit(); });
}

void TMainForm::EditTreatmentMenu() {
    EditTemplateMenu([this] { return m_ctx.windows.lMenuEdit->Edit(); });
}

void TMainForm::OpenForm039() {
    // Both forms of this group check the same health-report right used for the submenu.
    if (!MenuAccessFor(m_ctx.user).healthReports) return;
    if (m_ctx.windows.f39) m_ctx.windows.f39->exec();
}

void TMainForm::OpenForm20() {
    if (!MenuAccessFor(m_ctx.user).healthReports) return;
    if (m_ctx.windows.f20Data) m_ctx.windows.f20Data->exec();
}

}  // namespace orvex
