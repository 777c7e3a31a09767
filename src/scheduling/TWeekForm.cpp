/*
 * A weekly appointment grid with seven day columns and one row per time label, each cell holding
 * that time's appointments. Reload reads the calendar's week into m_rows, and Draw turns it into
 * items: each shows the patient PatientOf picks for the selected doctor and keeps the cell's raw
 * entry string under kEntriesRole for the badge delegate. Bookings go through a BookingPanel
 * floated over a cell; while it is open, m_panelOpen disables the grid and calendar and blocks
 * Esc, closing and refresh reloads. A booking or move mode holds a patient name, plus an
 * appointment number for a move, until a booking succeeds, the mode is left or the window is
 * hidden. The window runs modally through OpenModal, or beside the card file through
 * OpenForBooking and OpenForMove.
 */
#include "scheduling/TWeekForm.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Fmt.h"
#include "core/Prompt.h"
#include "core/Shell.h"
#include "patients/PatientList.h"
#include "patients/TFindForm.h"
#include "reports/ReportSet.h"
#include "reports/ReportPreview.h"
#include "scheduling/WorkstationDesk.h"
#include "scheduling/WeekGridViews.h"

namespace orvex {
namespace {

// Draw stores each cell's raw entry string under this role; the delegate is given the same role.
constexpr int kEntriesRole = Qt::UserRole;
// The mode name and the mode's menu caption are cut to these lengths.
constexpr int kMaxModeName = 50;
constexpr int kMaxModeCaption = 70;

const QColor kOwnPatient(200, 0, 0);
const QColor kOtherPatient(120, 120, 120);

// One appointment from a cell, which joins labels with '|', each written as doctor.nid:name.
struct Entry {
    int doctor = 0;
    qint64 nid = 0;
    QString name;
};

// The doctor is the text before the first dot, nid lies between that dot and the colon, and the
// name follows the colon: "3.1205:Name" gives doctor 3, nid 1205, name "Name". Without a colon the
// whole label is the name.
Entry EntryOf(const QString& label) {
    Entry e;
    e.doctor = label.section(u'.', 0, 0).toInt();
    const qsizetype colon = label.indexOf(u':');
    const qsizetype dot = label.indexOf(u'.');
    e.nid = label.mid(dot + 1, colon - dot - 1).toLongLong();
    e.name = colon >= 0 ? label.mid(colon + 1) : label;
    return e;
}

bool HoldsDoctor(const QString& cell, int doctor) {
    // A leading '|' is added so every label starts after a bar, so doctor 3 matches only whole
    // doctor fields: "|13.7:A|3.9:B" contains "|3.", but "|13.7:A" does not.
    return (u'|' + cell).contains(u'|' + QString::number(doctor) + u'.');
}

}  // namespace

TWeekForm::TWeekForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Тижневий графік"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 700);
    auto* outer = new QHBoxLayout(this);

    auto* sidePane = new QWidget(this);
    sidePane->setFixedWidth(232);
    auto* side = new QVBoxLayout(sidePane);
    side->setContentsMargins(0, 0, 0, 0);
    ui.calendar = new QCalendarWidget(this);
    ui.calendar->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    ui.calendar->setFirstDayOfWeek(Qt::Monday);
    ui.calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui.calendar->setGridVisible(true);
    ui.calendar->setFixedWidth(232);
    // A click on a day reloads the week holding it; a failed load is reported by Guarded and
    // leaves the previous rows.
    connect(ui.calendar, &QCalendarWidget::clicked, this, [this] { Guarded([this] { Reload(); }); });
    side->addWidget(ui.calendar);
    ui.doctorLabel = new QLabel(QStringLiteral("Графік для лікаря:"), this);
    ui.doctor = new QComboBox(this);
    // Picking a doctor reloads, because colours and the shown patient depend on the selected
    // doctor.
    connect(ui.doctor, &QComboBox::activated, this, [this] { Guarded([this] { Reload(); }); });
    side->addWidget(ui.doctorLabel);
    side->addWidget(ui.doctor);

    ui.info = new QGroupBox(QStringLiteral("Інформація по назначенню"), this);
    auto* infoLayout = new QVBoxLayout(ui.info);
    ui.infoWhen = new QLabel(ui.info);
    ui.infoWhen->setWordWrap(true);
    infoLayout->addWidget(ui.infoWhen);
    ui.infoList = new QTableWidget(0, 2, ui.info);
    ui.infoList->setHorizontalHeaderLabels({QStringLiteral("Пацієнт"), QStringLiteral("Лікар")});
    ui.infoList->verticalHeader()->hide();
    ui.infoList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui.infoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.infoList->setWordWrap(true);
    ui.infoList->setTextElideMode(Qt::ElideNone);
    ui.infoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    infoLayout->addWidget(ui.infoList);
    side->addWidget(ui.info, 1);
    side->addStretch(0);
    ui.print = new QPushButton(QStringLiteral("Друк графіку"), this);
    connect(ui.print, &QPushButton::clicked, this, &TWeekForm::PrintShown);
    ui.close = new QPushButton(QStringLiteral("Закрити"), this);
    ui.print->setAutoDefault(false);
    ui.close->setAutoDefault(false);
    connect(ui.close, &QPushButton::clicked, this, &QWidget::close);
    side->addWidget(ui.print);
    side->addWidget(ui.close);
    outer->addWidget(sidePane);

    auto* main = new QVBoxLayout;
    ui.hintPanel = new QWidget(this);
    ui.hintPanel->setObjectName(QStringLiteral("hintPanel"));
    ui.hintPanel->setStyleSheet(
        QStringLiteral("#hintPanel { background: #fff4c2; border: 1px solid #d9b84a; }"));
    ui.hintPanel->setAttribute(Qt::WA_StyledBackground);
    auto* hintRow = new QHBoxLayout(ui.hintPanel);
    ui.hint = new QLabel(
        QStringLiteral("Для того, щоб назначити пацієнта натисніть правою кл. миші на пусту клітинку і "
                       "виберіть меню \"Назначити пацієнта: ...\""),
        ui.hintPanel);
    ui.hint->setWordWrap(true);
    ui.hideHint = new QPushButton(QStringLiteral("Сховати"), ui.hintPanel);
    ui.leaveMode = new QPushButton(QStringLiteral("Відмінити назнач."), ui.hintPanel);
    ui.hideHint->setAutoDefault(false);
    ui.leaveMode->setAutoDefault(false);
    connect(ui.hideHint, &QPushButton::clicked, ui.hintPanel, &QWidget::hide);
    connect(ui.leaveMode, &QPushButton::clicked, this, &TWeekForm::LeaveMode);
    hintRow->addWidget(ui.hint, 1);
    hintRow->addWidget(ui.hideHint);
    hintRow->addWidget(ui.leaveMode);
    ui.hintPanel->hide();
    main->addWidget(ui.hintPanel);

    ui.grid = new QTableWidget(0, 7, this);
    auto* dayHeadings = new FramedHeader(Qt::Horizontal, ui.grid);
    auto* hourHeadings = new FramedHeader(Qt::Vertical, ui.grid);
    ui.grid->setHorizontalHeader(dayHeadings);
    ui.grid->setVerticalHeader(hourHeadings);
    connect(ui.grid, &QTableWidget::currentCellChanged, this, [dayHeadings, hourHeadings](int row, int column) {
        dayHeadings->Mark(column);
        hourHeadings->Mark(row);
    });
    // The delegate receives the role under which Draw keeps each cell's raw entries.
    ui.grid->setItemDelegate(new BadgeDelegate(kEntriesRole, ui.grid));
    ui.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Names wrap at the blank rather than lose their ends: the days are narrow.
    ui.grid->setWordWrap(true);
    ui.grid->setTextElideMode(Qt::ElideNone);
    ui.grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.grid->verticalHeader()->setFixedWidth(50);
    ui.grid->verticalHeader()->setDefaultSectionSize(34);
    ui.grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui.grid->horizontalHeader()->setMinimumHeight(40);
    ui.grid->setMouseTracking(true);
    // The grid gets the Enter key; its viewport gets resizes and right presses (see eventFilter).
    ui.grid->installEventFilter(this);
    ui.grid->viewport()->installEventFilter(this);
    connect(ui.grid, &QWidget::customContextMenuRequested, this, &TWeekForm::ShowCellMenu);
    connect(ui.grid, &QTableWidget::currentCellChanged, this, [this] { ShowInfo(); });
    // A double click only selects an occupied cell; an empty one also opens the minute panel for a
    // new booking.
    connect(ui.grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        SelectCell(row, column);
        if (CellEntries(row, column).isEmpty()) OpenMinutePanel(false);
    });
    main->addWidget(ui.grid, 1);
    outer->addLayout(main, 1);

    // The booking drop-down and the minute panel float over the grid's cell.
    ui.booking = new BookingPanel(
        this, {.hourField = false, .nameWidth = 220, .timeBelow = true, .keepInside = true, .framed = true});
    connect(ui.booking, &BookingPanel::accepted, this, &TWeekForm::BookCell);
    connect(ui.booking, &BookingPanel::cancelled, this, &TWeekForm::CancelPanel);
    connect(ui.booking, &BookingPanel::findRequested, this, &TWeekForm::FindPatient);

    // No reload while the panel is open, since Draw would rebuild the items under it; CancelPanel
    // reloads when the panel closes.
    connect(&ctx.notifications, &Notifications::appointmentRefresh, this, [this] {
        if (isVisible() && !m_panelOpen) Guarded([this] { Reload(); });
    });
}

// ---- Opening and modes ------------------------------------------------------------------------

void TWeekForm::Prepare(const QDate& day) {
    setWindowTitle(QStringLiteral("Картотека  [") + m_ctx.user.name + u']');
    const bool allreg = m_ctx.user.rights.allreg;
    // Only a user with allreg sees the doctor selector; for the rest it stays set to their own
    // position and still decides SelectedDoctor.
    ui.doctorLabel->setVisible(allreg);
    ui.doctor->setVisible(allreg);
    ui.doctor->clear();
    QStringList names = m_ctx.logins.Names();
    // Position 0 becomes "Усі лікарі", which SelectedDoctor reads as kAllDoctors.
    if (!names.isEmpty()) names[0] = QStringLiteral("Усі лікарі");
    ui.doctor->addItems(names);
    const int own = m_ctx.logins.PositionOf(m_ctx.user.number);
    // The full list is kept here, so the user's position is the index itself; 0 or below selects
    // all doctors.
    ui.doctor->setCurrentIndex(own > 0 ? own : 0);
    ui.info->hide();
    ui.calendar->setSelectedDate(day);
}

void TWeekForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its real width only once shown, so columns are fitted here.
    FitColumns();
}

void TWeekForm::OpenModal(const QDate& day) {
    // Shown already (beside the card file): modality takes effect only on a fresh showing.
    if (isVisible()) hide();
    Prepare(day);
    Guarded([this] { Reload(); });
    m_modal = true;
    // A change of the window's flags hides it, which ends the modal loop: it runs again.
    do {
        m_reshowModal = false;
        exec();
    } while (m_reshowModal);
    m_modal = false;
    if (m_cardAside) {
        // Stepped aside for a patient's card: it stays open beside the card file, which is usable.
        const QString name = *std::exchange(m_cardAside, std::nullopt);
        show();
        if (m_ctx.shell) m_ctx.shell->OpenCardByName(name);
    }
}

bool TWeekForm::StaysOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TWeekForm::SetStaysOnTop(bool on) {
    if (StaysOnTop() == on) return;
    const bool shown = isVisible();
    m_restyling = true;
    // A modal window that is hidden leaves its exec loop; m_reshowModal makes OpenModal's loop run
    // exec again, which shows it.
    if (shown && m_modal) m_reshowModal = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
    // m_restyling keeps hideEvent from ending a booking or move over a mere change of flags.
    m_restyling = false;
    if (shown && !m_reshowModal) show();
}

void TWeekForm::OpenForBooking(const QString& name, const QDate& day) {
    // An open window keeps its week and doctor; only a closed one is set to the given day.
    if (!isVisible()) Prepare(day);
    // nid 0 marks a new booking rather than a move; m_modeNid still has a value, so the mode's
    // menu item appears.
    EnterMode(0, name);
    Guarded([this] { Reload(); });
    show();
    raise();
    activateWindow();
}

void TWeekForm::OpenForMove(qint64 nid, const QString& name, const QDate& day) {
    if (!isVisible()) Prepare(day);
    EnterMode(nid, name);
    Guarded([this] { Reload(); });
    show();
    raise();
    activateWindow();
}

void TWeekForm::EnterMode(qint64 nid, const QString& name) {
    m_modeNid = nid;
    m_modeName = name.left(kMaxModeName);
    ui.hintPanel->show();
}

void TWeekForm::LeaveMode() {
    m_modeNid.reset();
    m_modeName.clear();
    ui.hintPanel->hide();
}

void TWeekForm::reject() {
    // Closing is refused while the panel is open, so Esc and the close box cannot leave it
    // floating with the grid disabled.
    if (m_panelOpen) return;  // Esc belongs to the open panel
    QDialog::reject();
}

void TWeekForm::closeEvent(QCloseEvent* event) {
    if (m_panelOpen) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// However the window goes (its close box, Esc, "Закрити"), a booking or move it was doing ends.
void TWeekForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide from the window system and a hide while restyling or stepping aside for a
    // card keep the mode.
    if (!event->spontaneous() && !m_restyling) LeaveMode();
}

void TWeekForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The panel was placed over a cell's rectangle at opening, which a resize moves, so it is
    // cancelled.
    if (m_panelOpen) CancelPanel();
    FitColumns();
}

void TWeekForm::FitColumns() {
    const int width = ui.grid->viewport()->width();
    // Integer division: a 705-pixel viewport gives seven 100-pixel columns and 5 pixels spare.
    for (int c = 0; c < 7; ++c) ui.grid->setColumnWidth(c, width / 7);
}

// ---- The grid ---------------------------------------------------------------------------------

int TWeekForm::SelectedDoctor() const {
    const int position = ui.doctor->currentIndex();
    // Combo positions match the login list, with position 0 standing for all doctors.
    return position > 0 ? m_ctx.logins.UserNumberAt(position) : kAllDoctors;
}

void TWeekForm::Reload() {
    const QDate day = ui.calendar->selectedDate();
    // The rows are read into a local list first, so a failing read leaves m_rows and m_weekStart
    // describing the same earlier week.
    QList<WeekGridRow> rows = WeekGridRows(m_ctx.db, day);
    m_weekStart = WeekStart(day);
    m_rows = std::move(rows);
    Draw();
}

QString TWeekForm::CellEntries(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column > 6) return {};
    // A row with fewer than seven days yields an empty string for the missing columns.
    return m_rows[row].days.value(column);
}

int TWeekForm::RowOf(const QString& label) const {
    // The first row whose label matches, or -1 when none does.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].label == label) return r;
    return -1;
}

void TWeekForm::Draw() {
    // The current cell is kept so it can be restored after the items are rebuilt.
    const int row = ui.grid->currentRow();
    const int column = ui.grid->currentColumn();
    ui.grid->setRowCount(int(m_rows.size()));
    QStringList headings;
    for (int c = 0; c < 7; ++c)
        headings << WeekDayNames()[c] + u'\n' + WeekDateHeading(m_weekStart.addDays(c));
    ui.grid->setHorizontalHeaderLabels(headings);
    QStringList labels;
    for (const WeekGridRow& r : m_rows) labels << r.label;
    ui.grid->setVerticalHeaderLabels(labels);

    const int doctor = SelectedDoctor();
    // Red marks the selected doctor's appointments; the other entries are black for all doctors or
    // an allreg user, and grey otherwise.
    const bool black = doctor == kAllDoctors || m_ctx.user.rights.allreg;
    const QDate today = QDate::currentDate();
    const QColor todayColour = palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < 7; ++c) {
            const QString cell = m_rows[r].days.value(c);
            auto* item = new QTableWidgetItem(PatientOf(cell, doctor));
            item->setData(kEntriesRole, cell);
            if (!cell.isEmpty()) {
                item->setForeground(HoldsDoctor(cell, doctor) && doctor != kAllDoctors
                                        ? kOwnPatient
                                        : (black ? QColor(Qt::black) : kOtherPatient));
                item->setToolTip(LabelListHint(cell));
            }
            // Today's column gets the tooltip background colour.
            if (m_weekStart.addDays(c) == today) item->setBackground(todayColour);
            ui.grid->setItem(r, c, item);
        }
    }
    // Restored only if the old row still exists in the new week's rows.
    if (row >= 0 && row < ui.grid->rowCount() && column >= 0) ui.grid->setCurrentCell(row, column);
    FitColumns();
    ShowInfo();
}

// "Друк графіку": the week's rows as loaded and drawn, not read again.
void TWeekForm::PrintShown() {
    PreviewReport(m_ctx, [&](ReportSet& reports) {
        QStringList headings;
        // The printed headings are dates only, without the grid's day names.
        for (int d = 0; d < 7; ++d) headings.append(WeekDateHeading(m_weekStart.addDays(d)));
        reports.PrintWeek(m_rows, SelectedDoctor(), ui.doctor->currentText(), headings, QDateTime::currentDateTime());
    });
}

void TWeekForm::SelectCell(int row, int column) {
    ui.grid->setCurrentCell(row, column);
}

void TWeekForm::ShowInfo() {
    const int row = ui.grid->currentRow();
    const int column = ui.grid->currentColumn();
    const QString cell = CellEntries(row, column);
    // An empty or out-of-range cell hides the info box instead of showing an empty list.
    if (cell.isEmpty()) {
        ui.info->hide();
        return;
    }
    ui.infoWhen->setText(QStringLiteral("Дата / час: ") +
                         DayOfColumn(column).toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
                         m_rows[row].label);
    // One line per entry of the cell: the patient's name and the doctor's name from the login
    // list.
    const QStringList entries = cell.split(u'|');
    ui.infoList->setRowCount(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const Entry e = EntryOf(entries[i]);
        ui.infoList->setItem(i, 0, new QTableWidgetItem(e.name));
        ui.infoList->setItem(i, 1, new QTableWidgetItem(m_ctx.logins.UserNameOf(e.doctor)));
    }
    ui.infoList->resizeRowsToContents();
    ui.info->show();
}

bool TWeekForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter on the grid is consumed even on an occupied cell, so it never reaches the grid or
        // the dialog's key handling; an empty cell also opens the panel.
        if (watched == ui.grid && enter && !m_panelOpen) {
            if (CellEntries(ui.grid->currentRow(), ui.grid->currentColumn()).isEmpty())
                OpenMinutePanel(false);
            return true;
        }
    }
    // The viewport's own resize also refits the columns, since it can change width without the
    // dialog resizing.
    if (watched == ui.grid->viewport() && event->type() == QEvent::Resize) FitColumns();
    // A right press selects the cell before its menu opens.
    if (watched == ui.grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            // indexAt uses viewport coordinates, as the press gives them; a press outside the
            // cells selects nothing.
            const QModelIndex index = ui.grid->indexAt(press->position().toPoint());
            if (index.isValid()) SelectCell(index.row(), index.column());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Booking a cell ---------------------------------------------------------------------------

void TWeekForm::OpenMinutePanel(bool withModeName) {
    const int row = ui.grid->currentRow();
    const int column = ui.grid->currentColumn();
    // Only one panel at a time, and only on a cell within the loaded rows.
    if (m_panelOpen || row < 0 || column < 0 || row >= m_rows.size()) return;
    QStringList names;
    // For the mode's patient no list is read; otherwise the bookable names are loaded, and a
    // failed load opens nothing.
    if (!withModeName) {
        const bool loaded = Guarded([&] { names = BookableNames(m_ctx.db, m_ctx.user); });
        if (!loaded) return;
    }
    // Row and column are kept because the grid's current cell may change before the panel's result
    // arrives.
    m_panelOpen = true;
    m_panelWithModeName = withModeName;
    m_panelRow = row;
    m_panelColumn = column;
    const QString label = m_rows[row].label;
    // The grid and calendar are disabled so the week under the panel cannot change while it is
    // open.
    ui.grid->setEnabled(false);
    ui.calendar->setEnabled(false);
    const QRect cell = ui.grid->visualRect(ui.grid->model()->index(row, column));
    // The hour is the label's first two characters and the minutes the two after the separator:
    // "09:30" gives 09 and 30; a label containing "XX" gets minutes 00. The cell's rectangle is
    // mapped from viewport to dialog coordinates, where the panel sits.
    ui.booking->Open(names, label.left(2), label.contains(QStringLiteral("XX")) ? QStringLiteral("00") : label.mid(3, 2),
                     QRect(ui.grid->viewport()->mapTo(this, cell.topLeft()), cell.size()), 0,
                     withModeName ? std::optional<QString>(m_modeName) : std::nullopt);
}

void TWeekForm::AcceptPanel() {
    if (m_panelOpen) ui.booking->Accept();
}

void TWeekForm::BookCell(const QString& name) {
    const QTime time = ui.booking->Time();
    const QDate day = DayOfColumn(m_panelColumn);
    // The mode counts only if the panel was opened from the mode's menu item and the mode is still
    // active.
    const bool fromMode = m_panelWithModeName && m_modeNid.has_value();
    const qint64 nid = m_modeNid.value_or(0);
    ui.booking->ui.patient->hidePopup();
    Guarded([&] {
        // A positive nid moves that appointment; nid 0 or no mode books a new one, and the mode
        // ends only on success.
        if (fromMode && nid > 0) {
            // The old appointment goes only once the new one is stored.
            if (MoveAppointment(DeskFor(m_ctx), nid, name, time, day)) LeaveMode();
        } else if (BookAppointment(DeskFor(m_ctx), name, time, day) && fromMode) {
            LeaveMode();
        }
    });
    // The panel closes whatever the outcome, which re-enables the grid and reloads the week.
    CancelPanel();
}

void TWeekForm::CancelPanel() {
    // A second call does nothing, which a resize arriving after a booking relies on.
    if (!m_panelOpen) return;
    m_panelOpen = false;
    ui.booking->Close();
    ui.grid->setEnabled(true);
    ui.calendar->setEnabled(true);
    Guarded([this] { Reload(); });
    ui.grid->setFocus();
}

void TWeekForm::FindPatient() {
    if (!m_panelOpen || !m_ctx.windows.find) return;
    ui.booking->ui.patient->hidePopup();
    const std::optional<TFindForm::Hit> hit = m_ctx.windows.find->Find(TFindForm::WeekMode);
    // A cancelled search leaves the panel open; a found patient is booked at once at the panel's
    // time and the cell's day.
    if (!hit) return;
    const QTime time = ui.booking->Time();
    const QDate day = DayOfColumn(m_panelColumn);
    Guarded([&] { BookAppointment(DeskFor(m_ctx), hit->name, time, day); });
    CancelPanel();
}

// ---- The context menu -------------------------------------------------------------------------

void TWeekForm::AddEntryItem(QMenu* menu, const QString& caption, const QString& cell, int doctor,
                             void (TWeekForm::*op)(qint64, const QString&)) {
    // An allreg user with several entries in the cell gets a submenu with one item per patient;
    // otherwise the item acts on the one entry LabelForDoctor picks for the doctor.
    if (m_ctx.user.rights.allreg && LabelCount(cell) > 1) {
        QMenu* sub = menu->addMenu(caption);
        for (const QString& label : cell.split(u'|')) {
            const Entry e = EntryOf(label);
            // op is called through the member pointer with the entry's nid and name, copied into
            // the lambda.
            sub->addAction(e.name, this, [this, op, e] { (this->*op)(e.nid, e.name); });
        }
        return;
    }
    const Entry e = EntryOf(LabelForDoctor(cell, doctor));
    menu->addAction(caption, this, [this, op, e] { (this->*op)(e.nid, e.name); });
}

QMenu* TWeekForm::BuildCellMenu() {
    // The menu is parented to the dialog; ShowCellMenu frees it after use.
    auto* menu = new QMenu(this);
    const int row = ui.grid->currentRow();
    const int column = ui.grid->currentColumn();
    if (row < 0 || column < 0) return menu;
    const QString cell = CellEntries(row, column);
    // The mode's item comes first and appears on empty and occupied cells alike.
    if (m_modeNid) {
        const QString caption = (QStringLiteral("Назначити пацієнта: ") + m_modeName).left(kMaxModeCaption);
        menu->addAction(caption, this, [this] { OpenMinutePanel(true); });
    }
    if (cell.isEmpty()) return menu;
    const bool allreg = m_ctx.user.rights.allreg;
    // A user without allreg may act only on cells holding one of his own appointments.
    if (!allreg && !HoldsDoctor(cell, m_ctx.user.number)) {
        menu->addAction(QStringLiteral("Операція з пацієнтом недоступна !"))->setEnabled(false);
        return menu;
    }
    // The separator only splits the mode's item from the entry items.
    if (!menu->isEmpty()) menu->addSeparator();
    // The entry acted on: the one drawn, or for a user of his own patients, his own first one.
    const int doctor = allreg ? SelectedDoctor() : m_ctx.user.number;
    AddEntryItem(menu, QStringLiteral("Картка пацієнта"), cell, doctor, &TWeekForm::OpenCard);
    AddEntryItem(menu, QStringLiteral("Переназначити пацієнта"), cell, doctor, &TWeekForm::StartMove);
    AddEntryItem(menu, QStringLiteral("Відмінити назначення"), cell, doctor, &TWeekForm::CancelOne);
    AddEntryItem(menu, QStringLiteral("Відмінити усі назначення пацієнта"), cell, doctor,
                 &TWeekForm::CancelAll);
    menu->addSeparator();
    QAction* onTop = menu->addAction(QStringLiteral("Показувати зверху усіх вікон"));
    onTop->setCheckable(true);
    onTop->setChecked(StaysOnTop());
    // Toggling the item changes the window's flags through SetStaysOnTop, which may re-run the
    // modal loop.
    connect(onTop, &QAction::toggled, this, &TWeekForm::SetStaysOnTop);
    return menu;
}

void TWeekForm::ShowCellMenu(const QPoint& at) {
    if (m_panelOpen) return;
    const QModelIndex index = ui.grid->indexAt(at);
    if (!index.isValid()) return;
    SelectCell(index.row(), index.column());
    QMenu* menu = BuildCellMenu();
    // A cell with no entries and no mode yields an empty menu, which is not shown.
    if (!menu->isEmpty()) menu->exec(ui.grid->viewport()->mapToGlobal(at));
    menu->deleteLater();
}

void TWeekForm::OpenCard(qint64, const QString& name) {
    if (m_modal && isVisible()) {
        // A modal schedule would leave the card file unusable: it ends its modal loop first and
        // opens the card once shown again without blocking (OpenModal).
        m_cardAside = name;
        // m_restyling stops hideEvent from ending the mode; the hide ends exec, and OpenModal then
        // shows the window and opens the card.
        m_restyling = true;
        hide();
        m_restyling = false;
        return;
    }
    if (m_ctx.shell) m_ctx.shell->OpenCardByName(name);
}

void TWeekForm::StartMove(qint64 nid, const QString& name) {
    EnterMode(nid, name);
}

void TWeekForm::CancelOne(qint64 nid, const QString& name) {
    Guarded([&] {
        // The week reloads only when the desk reports the cancellation done.
        if (CancelAppointment(DeskFor(m_ctx), name, nid)) Reload();
    });
}

void TWeekForm::CancelAll(qint64 nid, const QString& name) {
    Guarded([&] {
        // As CancelOne, but for every appointment of the patient the desk finds from this one.
        if (CancelAllAppointments(DeskFor(m_ctx), name, nid)) Reload();
    });
}

}  // namespace orvex
