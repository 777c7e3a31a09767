/*
 * Lists every appointment of the card file's current patient in a floating window and lets one be
 * cancelled. Refresh loads the rows with AppointmentList into m_rows, and both the table and the
 * info box read m_rows by row index, so the table's rows must stay in step with it. ShowCurrent
 * fills the booker and doctor names from the current row. CancelCurrent cancels that row's
 * appointment through the workstation desk and reloads. The list reloads on each showing, and
 * while visible on a change of patient or an appointment-refresh notification; with no patient
 * present the window closes itself.
 */
#include "scheduling/TNaprForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/Prompt.h"
#include "core/db/DateNumber.h"
#include "scheduling/Appointments.h"
#include "scheduling/WorkstationDesk.h"

namespace orvex {

// Qt::Window makes this a top-level window even with a parent, and the stay-on-top hint keeps it
// above the card file it opens beside.
TNaprForm::TNaprForm(Context& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Список усіх направлень пацієнта"));
    resize(560, 420);
    auto* v = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    ui.patient = new QLabel(this);
    ui.count = new QLabel(this);
    ui.patient->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(new QLabel(QStringLiteral("Пацієнт:"), this), 0, 0);
    head->addWidget(ui.patient, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("К-ть направлень:"), this), 1, 0);
    head->addWidget(ui.count, 1, 1);
    head->setColumnStretch(1, 1);
    v->addLayout(head);

    ui.list = new QTableWidget(0, 3, this);
    ui.list->setHorizontalHeaderLabels({QStringLiteral("Дата реєстрації"), QStringLiteral("Дата назначення"),
                                        QStringLiteral("Час назначення")});
    ui.list->verticalHeader()->hide();
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A right click reaches ShowMenu with a point in the viewport's coordinates, which ShowMenu
    // maps to the screen through the viewport.
    ui.list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.list, &QWidget::customContextMenuRequested, this, &TNaprForm::ShowMenu);
    // The info box follows the current row, whether a click, a key or Refresh's selectRow moved
    // it.
    connect(ui.list, &QTableWidget::currentCellChanged, this, &TNaprForm::ShowCurrent);
    v->addWidget(ui.list, 1);

    ui.info = new QGroupBox(QStringLiteral("Інформація про направлення"), this);
    auto* info = new QGridLayout(ui.info);
    ui.bookedBy = new QLabel(ui.info);
    ui.doctor = new QLabel(ui.info);
    info->addWidget(new QLabel(QStringLiteral("Хто реєстрував направлення:"), ui.info), 0, 0);
    info->addWidget(ui.bookedBy, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("До якого лікаря напралення:"), ui.info), 1, 0);
    info->addWidget(ui.doctor, 1, 1);
    info->setColumnStretch(1, 1);
    v->addWidget(ui.info);

    // A hidden window skips the reload; showEvent reloads it when it next appears.
    connect(&ctx.patient, &CurrentPatient::changed, this, [this] {
        if (isVisible()) Refresh();
    });
    connect(&ctx.notifications, &Notifications::appointmentRefresh, this, [this] {
        if (isVisible()) Refresh();
    });
}

void TNaprForm::Open() {
    show();
    raise();
    activateWindow();
}

void TNaprForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void TNaprForm::Refresh() {
    // Without a patient there is nothing to list, so the window closes rather than keep another
    // patient's rows.
    if (!m_ctx.patient.IsPresent()) {
        close();
        return;
    }
    ui.patient->setText(m_ctx.patient.Text(QStringLiteral("pname")));
    // When loading fails, Guarded returns false and the count and table keep what they showed
    // before.
    if (!Guarded([this] { m_rows = AppointmentList(m_ctx.db, m_ctx.patient.pid()); })) return;
    ui.count->setText(QString::number(m_rows.Count()));
    ui.list->setRowCount(m_rows.Count());
    for (int r = 0; r < m_rows.Count(); ++r) {
        // Dates are stored as numbers; DateOfNumber turns each into a QDate, shown as dd.MM.yyyy.
        const auto date = [&](const char* column) {
            return DateOfNumber(m_rows.Value(r, QString::fromLatin1(column)).toDouble())
                .toString(QStringLiteral("dd.MM.yyyy"));
        };
        ui.list->setItem(r, 0, new QTableWidgetItem(date("regdat")));
        ui.list->setItem(r, 1, new QTableWidgetItem(date("ond")));
        ui.list->setItem(r, 2,
                         new QTableWidgetItem(AppointmentTimeText(m_rows.Value(r, QStringLiteral("ont")))));
    }
    // ShowCurrent is also called directly: selecting row 0 emits no currentCellChanged when row 0
    // was already current, and an empty list must clear the info labels.
    if (m_rows.Count() > 0) ui.list->selectRow(0);
    ShowCurrent();
}

void TNaprForm::ShowCurrent() {
    const int row = ui.list->currentRow();
    // The check covers -1 (no current row) and a row past m_rows after a reload shrank it.
    if (row < 0 || row >= m_rows.Count()) {
        ui.bookedBy->clear();
        ui.doctor->clear();
        return;
    }
    // nuid becomes the "who booked" name and ndid the doctor's; both are turned into user names by
    // the login list.
    ui.bookedBy->setText(m_ctx.logins.UserNameOf(m_rows.Value(row, QStringLiteral("nuid")).toInt()));
    ui.doctor->setText(m_ctx.logins.UserNameOf(m_rows.Value(row, QStringLiteral("ndid")).toInt()));
}

void TNaprForm::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    // The action is disabled on an empty list; CancelCurrent still checks the row, since rows may
    // exist with none current.
    menu.addAction(QStringLiteral("Відмінити назначення"), this, &TNaprForm::CancelCurrent)
        ->setEnabled(m_rows.Count() > 0);
    menu.exec(ui.list->viewport()->mapToGlobal(at));
}

void TNaprForm::CancelCurrent() {
    const int row = ui.list->currentRow();
    if (row < 0 || row >= m_rows.Count()) return;
    // The appointment is named by its nid, and passed with its day and the patient name from the
    // header label.
    const qint64 nid = m_rows.Value(row, QStringLiteral("nid")).toLongLong();
    const QDate day = DateOfNumber(m_rows.Value(row, QStringLiteral("ond")).toDouble());
    Guarded([&] { CancelListedAppointment(DeskFor(m_ctx), ui.patient->text(), nid, day); });
    // The list reloads whether or not the cancellation went through, so it shows what the database
    // now holds.
    Refresh();
}

}  // namespace orvex
