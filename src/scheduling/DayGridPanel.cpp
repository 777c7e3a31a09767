/*
 * Shows one day's rows in a two-column table and turns the user's actions into bookings,
 * cancellations, moves and card openings. Reload takes the rows from DayGridRows and keeps them in
 * m_rows. The grid items store the raw label and time in data roles, while their text shows only
 * the name and each time once per block. While m_booking is set, the grid is disabled and
 * Activate, the menu, cancelling and moving all return early. The booking panel's accepted signal
 * leads to Book, which books through DeskFor. CancelBooking then closes the panel and asks the
 * host to reload.
 */
#include "scheduling/DayGridPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Fmt.h"
#include "core/Prompt.h"
#include "core/Shell.h"
#include "patients/PatientList.h"
#include "patients/TFindForm.h"
#include "scheduling/DayGrid.h"
#include "scheduling/WorkstationDesk.h"
#include "scheduling/TWeekForm.h"

namespace orvex {
namespace {

constexpr int kPatientColumn = 0;
constexpr int kTimeColumn = 1;
// The raw values live in roles because the displayed text differs from them. The time text is
// blanked inside a block, and the name text has its "doctor.nid:" prefix removed.
constexpr int kLabelRole = Qt::UserRole;
constexpr int kTimeRole = Qt::UserRole + 1;

const QColor kCurrentHour(255, 247, 153);
const QColor kOwnPatient(200, 0, 0);
const QColor kOtherPatient(120, 120, 120);

// valid is true only when both the doctor and the nid parse as numbers.
struct Label {
    bool valid = false;
    int doctor = 0;
    qint64 nid = 0;
    QString name;
};

// "3.517:Іваненко Іван"; a text that is not a label stands as the patient's name.
Label ParseLabel(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    const qsizetype colon = text.indexOf(u':');
    Label label;
    label.name = text;
    // A colon before the dot, or a missing separator, leaves the whole text as the name with valid
    // false. "a.b:Name" still yields the name "Name", but valid stays false.
    if (dot < 0 || colon < 0 || colon < dot) return label;
    bool okDoctor = false, okNid = false;
    label.doctor = text.left(dot).toInt(&okDoctor);
    label.nid = text.mid(dot + 1, colon - dot - 1).toLongLong(&okNid);
    label.valid = okDoctor && okNid;
    label.name = text.mid(colon + 1);
    return label;
}

}  // namespace

DayGridPanel::DayGridPanel(Context& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ui.title = new QLabel(this);
    ui.title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; padding: 2px 0;"));
    v->addWidget(ui.title);

    ui.grid = new QTableWidget(0, 2, this);
    ui.grid->setHorizontalHeaderLabels(
        {QStringLiteral("Прізвище, ім`я, по-батькові"), QStringLiteral("Час")});
    ui.grid->verticalHeader()->hide();
    ui.grid->verticalHeader()->setDefaultSectionSize(24);
    ui.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.grid->setWordWrap(false);
    // The grid itself is filtered for Enter and Delete. Its viewport is filtered for resizes,
    // which refit the columns and move an open booking panel.
    ui.grid->installEventFilter(this);
    ui.grid->viewport()->installEventFilter(this);
    connect(ui.grid, &QWidget::customContextMenuRequested, this, &DayGridPanel::ShowMenu);
    connect(ui.grid, &QTableWidget::cellDoubleClicked, this, [this](int row) { Activate(row); });
    v->addWidget(ui.grid, 1);

    // The booking panel: the patient selector over the chosen row and the time above it. They are
    // this panel's children, not the grid's, so that the disabled grid leaves them working.
    ui.booking = new BookingPanel(this, {});
    connect(ui.booking, &BookingPanel::accepted, this, &DayGridPanel::Book);
    connect(ui.booking, &BookingPanel::cancelled, this, &DayGridPanel::CancelBooking);
    connect(ui.booking, &BookingPanel::findRequested, this, &DayGridPanel::FindPatientForBooking);
}

QString DayGridPanel::LabelAt(int row) const {
    const QTableWidgetItem* item = ui.grid->item(row, kPatientColumn);
    return item ? item->data(kLabelRole).toString() : QString();
}

void DayGridPanel::Reload(const QDate& day) {
    QList<DayGridRow> read = DayGridRows(m_ctx.db, day);
    m_day = day;
    ui.title->setText(DayGridTitle(day));
    m_rows = std::move(read);
    const QList<DayGridRow>& rows = m_rows;
    // The selection is remembered by row number, not by content. After the reload the same
    // position is selected again, even if the rows have shifted.
    const int selected = ui.grid->currentRow();
    // Spans from the previous contents would otherwise stay on the new rows.
    ui.grid->clearSpans();
    ui.grid->setRowCount(int(rows.size()));
    const bool today = day == QDate::currentDate();
    const int nowHour = QTime::currentTime().hour();
    const int user = m_ctx.user.number;
    const bool allreg = m_ctx.user.rights.allreg;
    QFont bold = ui.grid->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const DayGridRow& row = rows[r];
        auto* patient = new QTableWidgetItem;
        auto* time = new QTableWidgetItem;
        patient->setData(kLabelRole, row.patient);
        time->setData(kTimeRole, row.time);
        time->setTextAlignment(Qt::AlignCenter);
        if (!row.patient.isEmpty()) {
            const Label label = ParseLabel(row.patient);
            patient->setText(label.name);
            QString hint = QStringLiteral("Пацієнт: ") + label.name + QStringLiteral("\n\rЛікар: ");
            // A label that does not parse shows "Невідомий" as the doctor.
            hint += label.valid ? m_ctx.logins.UserNameOf(label.doctor) : QStringLiteral("Невідомий");
            patient->setToolTip(hint);
            // Own patients are red and bold. Other doctors' patients are black for users with
            // allreg rights and grey otherwise.
            if (label.valid && label.doctor == user) {
                patient->setForeground(kOwnPatient);
                patient->setFont(bold);
            } else {
                patient->setForeground(allreg ? QColor(Qt::black) : kOtherPatient);
            }
        }
        const bool hourRow = row.time.contains(QStringLiteral("XX"));
        time->setForeground(hourRow ? kOtherPatient : QColor(Qt::black));
        // Appointments of one time form one block with the time shown once.
        const bool sameAsAbove = r > 0 && rows[r - 1].time == row.time;
        time->setText(sameAsAbove ? QString() : row.time);
        // Both appointments and hour rows match by their first two characters. At 09:40 today,
        // "09:05", "09:50" and "09:XX" are all tinted.
        if (today && row.time.left(2).toInt() == nowHour) {
            patient->setBackground(kCurrentHour);
            time->setBackground(kCurrentHour);
        }
        ui.grid->setItem(r, kPatientColumn, patient);
        ui.grid->setItem(r, kTimeColumn, time);
    }
    // Run-length grouping of equal times. Three "10:00" rows get one time cell spanning three rows
    // from the first of them. The other two were already given empty text above.
    for (int r = 0; r < rows.size();) {
        int end = r + 1;
        while (end < rows.size() && rows[end].time == rows[r].time) ++end;
        if (end - r > 1) ui.grid->setSpan(r, kTimeColumn, end - r, 1);
        r = end;
    }
    if (selected >= 0 && selected < ui.grid->rowCount()) ui.grid->selectRow(selected);
    FitColumns();
}

void DayGridPanel::FitColumns() {
    const int width = ui.grid->viewport()->width();
    // The time column gets one seventh of the viewport and the name column the rest. A width of
    // 700 gives 100 and 600.
    ui.grid->setColumnWidth(kTimeColumn, width / 7);
    ui.grid->setColumnWidth(kPatientColumn, width - width / 7);
}

bool DayGridPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.grid->viewport() && event->type() == QEvent::Resize) {
        FitColumns();
        // While booking, the panel follows its cell when the grid is resized.
        if (m_booking) ui.booking->Place(BookingCell(), ui.grid->y());
    }
    // Only key presses are examined. On the grid, Enter and Delete are consumed, and every other
    // key and watched object falls through.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == ui.grid) {
        if (enter) {
            Activate(ui.grid->currentRow());
            return true;
        }
        if (key == Qt::Key_Delete) {
            CancelSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DayGridPanel::Activate(int row) {
    // Ignored while the booking panel is open. An empty label means an hour row, which opens the
    // panel instead of a card.
    if (row < 0 || row >= ui.grid->rowCount() || m_booking) return;
    const QString text = LabelAt(row);
    if (text.isEmpty()) {
        OpenBookingPanel(row);
        return;
    }
    const Label label = ParseLabel(text);
    // Without allreg rights, only the user's own patients open. A label that does not parse counts
    // as not their own.
    if (!m_ctx.user.rights.allreg && !(label.valid && label.doctor == m_ctx.user.number)) {
        ShowInfo(QStringLiteral("Ви не можете переглянути картку пацієнта!"));
        return;
    }
    if (m_ctx.shell) m_ctx.shell->OpenCardByName(label.name);
}

void DayGridPanel::ShowMenu(const QPoint& at) {
    if (m_booking) return;
    // rowAt gives -1 below the last row. Both actions are then disabled, as they are on hour rows.
    const int row = ui.grid->rowAt(at.y());
    if (row >= 0) ui.grid->selectRow(row);
    const bool patient = row >= 0 && !LabelAt(row).isEmpty();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Відмінити назначення"), this, &DayGridPanel::CancelSelected)
        ->setEnabled(patient);
    menu.addAction(QStringLiteral("Переназначити"), this, &DayGridPanel::MoveSelected)->setEnabled(patient);
    menu.exec(ui.grid->viewport()->mapToGlobal(at));
}

void DayGridPanel::CancelSelected() {
    const QString text = LabelAt(ui.grid->currentRow());
    if (text.isEmpty() || m_booking) return;
    const Label label = ParseLabel(text);
    // The rights check comes first. An allreg user can pass it with a label that does not parse,
    // and is then stopped silently by the validity check below.
    if (!(label.valid && label.doctor == m_ctx.user.number) && !m_ctx.user.rights.allreg) {
        ShowWarning(QStringLiteral("Ви не маєте прав на видалення цього назначення!"));
        return;
    }
    if (!label.valid) return;
    Guarded([&] { CancelAppointment(DeskFor(m_ctx), label.name, label.nid); });
}

void DayGridPanel::MoveSelected() {
    const QString text = LabelAt(ui.grid->currentRow());
    if (text.isEmpty() || m_booking) return;
    const Label label = ParseLabel(text);
    if (!(label.valid && label.doctor == m_ctx.user.number) && !m_ctx.user.rights.allreg) {
        ShowWarning(QStringLiteral("Ви не маєте прав на зміну цього назначення!"));
        return;
    }
    if (!label.valid) return;
    // The move is handed to the week window with the nid and the current day. Nothing happens when
    // that window does not exist.
    if (TWeekForm* week = m_ctx.windows.week.get()) week->OpenForMove(label.nid, label.name, m_day);
}

// ---- The booking panel -----------------------------------------------------------------------

void DayGridPanel::OpenBookingPanel(int row) {
    if (m_booking || row < 0 || row >= ui.grid->rowCount()) return;
    QStringList names;
    // The bool that Guarded returns is what decides the outcome. When the names fail to load, the
    // panel stays closed and the grid stays enabled.
    const bool loaded = Guarded([&] { names = BookableNames(m_ctx.db, m_ctx.user); });
    if (!loaded) return;
    // m_booking and m_bookingRow are set before Open, so BookingCell and the resize handler
    // already point at this row.
    m_booking = true;
    m_bookingRow = row;
    ui.grid->selectRow(row);
    ui.grid->setEnabled(false);
    // The hour handed to Open is the first two characters of the time role ("09:XX" gives "09").
    // The minute is the one kept from the previous booking, "00" at first.
    Q_EMIT bookingPanelShown(true);
    // Above the selector, or below it on the grid's first rows.
    ui.booking->Open(names, ui.grid->item(row, kTimeColumn)->data(kTimeRole).toString().left(2), m_lastMinute,
                     BookingCell(), ui.grid->y());
}

// The chosen row's name cell, in this panel's coordinates.
QRect DayGridPanel::BookingCell() const {
    // visualRect is in the viewport's coordinates. It is mapped to this panel because the booking
    // panel is this panel's child, not the grid's.
    const QRect cell = ui.grid->visualRect(ui.grid->model()->index(m_bookingRow, kPatientColumn));
    return QRect(ui.grid->viewport()->mapTo(this, cell.topLeft()), cell.size());
}

void DayGridPanel::AcceptBooking() {
    // Does nothing unless the panel is open.
    if (m_booking) ui.booking->Accept();
}

void DayGridPanel::Book(const QString& name) {
    // The minute is saved before closing, so the next booking starts with it.
    m_lastMinute = ui.booking->Minute();
    const QTime time = ui.booking->Time();
    const QDate day = m_day;
    ui.booking->ui.patient->hidePopup();
    // CancelBooking follows whatever the booking's outcome. It closes the panel and emits
    // reloadRequested, so a new appointment appears once the host reloads.
    Guarded([&] { BookAppointment(DeskFor(m_ctx), name, time, day); });
    CancelBooking();
}

void DayGridPanel::CancelBooking() {
    // Guards against a second call, for example a cancel arriving after Book has already closed
    // the panel.
    if (!m_booking) return;
    ui.booking->Close();
    m_booking = false;
    m_bookingRow = -1;
    ui.grid->setEnabled(true);
    Q_EMIT bookingPanelShown(false);
    Q_EMIT reloadRequested();
    ui.grid->setFocus();
}

void DayGridPanel::FindPatientForBooking() {
    if (!m_booking || !m_ctx.windows.find) return;
    ui.booking->ui.patient->hidePopup();
    const std::optional<TFindForm::Hit> hit = m_ctx.windows.find->Find(TFindForm::DayMode);
    // A hit books its name at once. Without a hit, the panel stays open for typing.
    if (hit) Book(hit->name);
}

}  // namespace orvex
