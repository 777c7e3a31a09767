/*
 * Shows reminders in a modal dialog. The calendar's day, the period combobox and the doctor
 * combobox decide which reminders ReminderList loads into m_rows, and Reload rebuilds the
 * six-column table from those rows. A change of calendar, period, doctor or the done checkbox
 * reloads, and so does a reminder refresh notification while the window is visible. MarkDone,
 * DeleteCurrent and AddReminder write through the database or the new-reminder window and then
 * reload, so table rows match m_rows, which NagidAt and OpenPatient index by table row. Open must
 * run first, because it fills the doctor list that Reload reads.
 */
#include "scheduling/TnagadForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "core/Shell.h"
#include "core/db/DateNumber.h"
#include "reports/TReportForm.h"
#include "scheduling/Reminders.h"
#include "scheduling/TNewNagadForm.h"

namespace orvex {
namespace {

// A reminder with no patient carries this name together with pid 0, and OpenPatient needs both to
// recognise it.
const QString kNoPatient = QStringLiteral("Нагадування");

}  // namespace

TnagadForm::TnagadForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Нагадування"));
    resize(980, 600);
    auto* outer = new QHBoxLayout(this);

    auto* side = new QVBoxLayout;
    ui.calendar = new QCalendarWidget(this);
    ui.calendar->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    ui.calendar->setFirstDayOfWeek(Qt::Monday);
    ui.calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui.calendar->setGridVisible(true);
    ui.calendar->setFixedWidth(250);
    side->addWidget(ui.calendar);
    auto* choices = new QGridLayout;
    ui.period = new QComboBox(this);
    ui.period->addItems({QStringLiteral("День"), QStringLiteral("Місяць"), QStringLiteral("Рік")});
    ui.doctor = new QComboBox(this);
    choices->addWidget(new QLabel(QStringLiteral("Період:"), this), 0, 0);
    choices->addWidget(ui.period, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Лікар:"), this), 1, 0);
    choices->addWidget(ui.doctor, 1, 1);
    choices->setColumnStretch(1, 1);
    side->addLayout(choices);
    ui.showDone = new QCheckBox(QStringLiteral("Відображати виконані"), this);
    ui.showDone->setChecked(true);
    side->addWidget(ui.showDone);
    side->addStretch(1);
    ui.add = new QPushButton(QStringLiteral("Додати"), this);
    ui.print = new QPushButton(QStringLiteral("Друк"), this);
    // Printing uses the rows as last loaded, not a fresh query, and does nothing when the report
    // window does not exist.
    connect(ui.print, &QPushButton::clicked, this, [this] {
        if (m_ctx.windows.report) m_ctx.windows.report->PrintReminders(m_rows, ui.doctor->currentText(), day());
    });
    ui.close = new QPushButton(QStringLiteral("Закрити"), this);
    for (QPushButton* b : {ui.add, ui.print, ui.close}) {
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    outer->addLayout(side);

    auto* main = new QVBoxLayout;
    ui.list = new QTableWidget(0, 6, this);
    ui.list->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Пацієнт"),
                                        QStringLiteral("Нагадування"), QStringLiteral("Тел."),
                                        QStringLiteral("Стан"), QStringLiteral("Лікар")});
    ui.list->verticalHeader()->hide();
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.list->setWordWrap(false);
    ui.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The reminder's text takes what the other columns leave.
    ui.list->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (const auto& [column, width] : {std::pair{0, 85}, {1, 170}, {3, 95}, {4, 45}, {5, 150}})
        ui.list->setColumnWidth(column, width);
    main->addWidget(ui.list, 1);
    auto* buttons = new QHBoxLayout;
    ui.done = new QPushButton(QStringLiteral("Виконано"), this);
    ui.undone = new QPushButton(QStringLiteral("Не виконано"), this);
    ui.remove = new QPushButton(QStringLiteral("Видалити"), this);
    for (QPushButton* b : {ui.done, ui.undone, ui.remove}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    main->addLayout(buttons);
    outer->addLayout(main, 1);

    // Every filter change reloads through Guarded; Open blocks the calendar's signal so that this
    // does not fire before the doctor list is rebuilt.
    const auto reload = [this] { Guarded([this] { Reload(); }); };
    connect(ui.calendar, &QCalendarWidget::selectionChanged, this, reload);
    connect(ui.period, &QComboBox::activated, this, reload);
    connect(ui.doctor, &QComboBox::activated, this, reload);
    connect(ui.showDone, &QCheckBox::toggled, this, reload);
    connect(ui.list, &QTableWidget::currentCellChanged, this, &TnagadForm::UpdateButtons);
    connect(ui.list, &QTableWidget::cellDoubleClicked, this, &TnagadForm::OpenPatient);
    connect(ui.done, &QPushButton::clicked, this, [this] { MarkDone(true); });
    connect(ui.undone, &QPushButton::clicked, this, [this] { MarkDone(false); });
    connect(ui.remove, &QPushButton::clicked, this, &TnagadForm::DeleteCurrent);
    connect(ui.add, &QPushButton::clicked, this, &TnagadForm::AddReminder);
    connect(ui.close, &QPushButton::clicked, this, &QDialog::reject);
    // A hidden window skips the refresh, and Open reloads anyway when the window is next shown.
    connect(&ctx.notifications, &Notifications::reminderRefresh, this, [this] {
        if (isVisible()) Guarded([this] { Reload(); });
    });
}

QDate TnagadForm::day() const {
    return ui.calendar->selectedDate();
}

void TnagadForm::Open(const QDate& day) {
    {
        // Blocked so that setting the date does not reload against the doctor list left from a
        // previous opening, before it is rebuilt below.
        const QSignalBlocker block(ui.calendar);
        ui.calendar->setSelectedDate(day);
    }
    ui.doctor->clear();
    QStringList names = m_ctx.logins.Names();
    // The first login's name is replaced by the all-doctors entry, so position 0 stands for every
    // doctor in Reload.
    if (!names.isEmpty()) names[0] = QStringLiteral("Усі лікарі");
    ui.doctor->addItems(names);
    const bool allreg = m_ctx.user.rights.allreg;
    const int own = m_ctx.logins.PositionOf(m_ctx.user.number);
    // Users with the all-doctors right start at position 0. Others start at their own login, or at
    // 0 when their number has no position (-1), and the selector is then locked for them.
    ui.doctor->setCurrentIndex(allreg || own < 0 ? 0 : own);
    ui.doctor->setEnabled(allreg);
    Guarded([this] { Reload(); });
    exec();
    // The list lets go of its rows once the window is closed.
    ui.list->setRowCount(0);
    m_rows = Rows();
}

void TnagadForm::Reload() {
    const int position = ui.doctor->currentIndex();
    std::optional<int> doctor;
    // Position 0 leaves doctor empty, which means no doctor filter; position 2, for instance,
    // filters by the user number of the third login.
    if (position > 0) doctor = m_ctx.logins.UserNumberAt(position);
    // Without the right to all doctors the list is the user's own, whatever the selector says.
    if (!m_ctx.user.rights.allreg) doctor = m_ctx.user.number;
    m_rows = ReminderList(m_ctx.db, day(), ReminderPeriod(ui.period->currentIndex()), doctor, ui.showDone->isChecked());
    ui.list->setRowCount(m_rows.Count());
    for (int r = 0; r < m_rows.Count(); ++r) {
        // A done reminder shows a green check in column 4 and greys its other five cells.
        const bool done = m_rows.Value(r, QStringLiteral("done")).toBool();
        const QStringList cells = {
            DateOfNumber(m_rows.Value(r, QStringLiteral("dat")).toDouble())
                .toString(QStringLiteral("dd.MM.yyyy")),
            m_rows.Value(r, QStringLiteral("pname")).toString(),
            m_rows.Value(r, QStringLiteral("txt")).toString(),
            m_rows.Value(r, QStringLiteral("tel")).toString(),
            done ? QStringLiteral("✔") : QString(),
            m_rows.Value(r, QStringLiteral("uname")).toString(),
        };
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 4) {
                item->setTextAlignment(Qt::AlignCenter);
                item->setForeground(QColor(20, 130, 40));
            }
            if (done && c != 4) item->setForeground(QColor(120, 120, 120));
            ui.list->setItem(r, c, item);
        }
    }
    // The first row is selected after each reload so the buttons have a row to act on; Locate may
    // move the selection afterwards.
    if (m_rows.Count() > 0) ui.list->selectRow(0);
    UpdateButtons();
}

qint64 TnagadForm::NagidAt(int row) const {
    // Returns -1 for a row outside m_rows, such as the -1 of a table with no current row; callers
    // treat any negative id as nothing chosen.
    return row >= 0 && row < m_rows.Count() ? m_rows.Value(row, QStringLiteral("nagid")).toLongLong() : -1;
}

void TnagadForm::UpdateButtons() {
    const int row = ui.list->currentRow();
    const bool any = row >= 0 && row < m_rows.Count();
    const bool done = any && m_rows.Value(row, QStringLiteral("done")).toBool();
    // Exactly one of Виконано and Не виконано is visible. With no row, Виконано shows but is
    // disabled; on a done row only Не виконано shows, and it is enabled.
    ui.done->setVisible(!any || !done);
    ui.done->setEnabled(any && !done);
    ui.undone->setVisible(any && done);
    ui.undone->setEnabled(any && done);
    ui.remove->setEnabled(any);
}

void TnagadForm::Locate(qint64 nagid) {
    // Every row is checked without stopping. If no row has the id, the selection Reload made, row
    // 0, stays.
    for (int r = 0; r < m_rows.Count(); ++r)
        if (NagidAt(r) == nagid) ui.list->selectRow(r);
    UpdateButtons();
}

void TnagadForm::MarkDone(bool done) {
    const qint64 nagid = NagidAt(ui.list->currentRow());
    if (nagid < 0) return;
    // The write, refresh notice, reload and reselection run in one Guarded call, so the marked
    // reminder is selected again after the table is rebuilt.
    Guarded([&] {
        MarkReminder(m_ctx.db, nagid, done);
        m_ctx.network->SendNotification(kReminderRefresh);
        Reload();
        Locate(nagid);
    });
}

void TnagadForm::DeleteCurrent() {
    const qint64 nagid = NagidAt(ui.list->currentRow());
    // Nothing is asked when no row is current, and declining the question leaves the reminder
    // untouched.
    if (nagid < 0 || !AskYesNo(QStringLiteral("Видалити нагадування ?"))) return;
    Guarded([&] {
        DeleteReminder(m_ctx.db, nagid);
        m_ctx.network->SendNotification(kReminderRefresh);
        Reload();
    });
}

void TnagadForm::AddReminder() {
    // Without the new-reminder window the button does nothing. Ask gets the calendar's day, and
    // the list reloads afterwards whatever Ask did.
    if (!m_ctx.windows.newNagad) return;
    m_ctx.windows.newNagad->Ask(day());
    Guarded([this] { Reload(); });
}

void TnagadForm::OpenPatient(int row) {
    if (row < 0 || row >= m_rows.Count()) return;
    // The placeholder name alone is not enough: only together with pid 0 does it mark a reminder
    // without a patient.
    if (m_rows.Value(row, QStringLiteral("pname")).toString() == kNoPatient &&
        m_rows.Value(row, QStringLiteral("pid")).toInt() == 0)
        return;
    // Another doctor's patient opens only for users with the all-doctors right.
    if (m_rows.Value(row, QStringLiteral("puid")).toInt() != m_ctx.user.number && !m_ctx.user.rights.allreg) {
        ShowWarning(QStringLiteral("Пацієнт належить до іншого лікаря !"));
        return;
    }
    const int pid = m_rows.Value(row, QStringLiteral("pid")).toInt();
    // The pid is read before accept closes the dialog; the card is then opened by that id through
    // the shell, when there is one.
    accept();
    if (m_ctx.shell) m_ctx.shell->OpenCardById(pid);
}

}  // namespace orvex
