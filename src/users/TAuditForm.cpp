/*
 * Shows audit entries in a table from a filter built from the window's widgets, in one of two
 * modes set by m_pid: the whole journal when it is 0, or one patient's card otherwise. Each Open
 * method checks the user's right, resets the filters, writes a viewed event and only then calls
 * Show, which refills the user list and runs Refresh. Refresh checks the right again, reads into
 * m_entries and fills the table. Print reuses m_entries, so it prints what was last shown rather
 * than running a new query. CheckChain asks the database for the first broken row of the trail.
 */
#include "users/TAuditForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "core/db/Rows.h"
#include "reports/TReportForm.h"

namespace orvex {
namespace {

const QString kAllUsers = QStringLiteral("Усі користувачі");
const QString kAllKinds = QStringLiteral("Усі записи");

}  // namespace

// The Qt::Window flag makes this a top-level window even though it has a parent.
TAuditForm::TAuditForm(Context& ctx, QWidget* parent) : QWidget(parent, Qt::Window), m_ctx(ctx) {
    resize(980, 600);
    auto* v = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    ui.from = new QDateEdit(this);
    ui.to = new QDateEdit(this);
    for (QDateEdit* date : {ui.from, ui.to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    ui.user = new QComboBox(this);
    ui.patient = new QLineEdit(this);
    ui.patient->setPlaceholderText(QStringLiteral("частина прізвища"));
    ui.kind = new QComboBox(this);
    // This first item carries an empty string. Filter passes the current item's data as the table,
    // so choosing it sends an empty table name.
    ui.kind->addItem(kAllKinds, QString());
    for (const AuditKind& kind : AuditKinds()) ui.kind->addItem(kind.label, kind.table);
    filters->addWidget(new QLabel(QStringLiteral("З:"), this), 0, 0);
    filters->addWidget(ui.from, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("По:"), this), 0, 2);
    filters->addWidget(ui.to, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Користувач:"), this), 0, 4);
    filters->addWidget(ui.user, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Пацієнт:"), this), 1, 0);
    filters->addWidget(ui.patient, 1, 1, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Записи:"), this), 1, 4);
    filters->addWidget(ui.kind, 1, 5);
    filters->setColumnStretch(5, 1);
    v->addLayout(filters);

    // The nine columns must follow the order of the column keys in Refresh.
    ui.list = new QTableWidget(0, 9, this);
    ui.list->setHorizontalHeaderLabels(
        {QStringLiteral("Час"), QStringLiteral("Користувач"), QStringLiteral("Робоче місце"),
         QStringLiteral("Запис"), QStringLiteral("Пацієнт"), QStringLiteral("Дія"), QStringLiteral("Поле"),
         QStringLiteral("Було"), QStringLiteral("Стало")});
    ui.list->verticalHeader()->hide();
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setWordWrap(false);
    ui.list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui.list->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(ui.list, 1);

    auto* buttons = new QHBoxLayout;
    ui.count = new QLabel(this);
    ui.showButton = new QPushButton(QStringLiteral("Показати"), this);
    ui.checkButton = new QPushButton(QStringLiteral("Перевірити журнал"), this);
    ui.printButton = new QPushButton(QStringLiteral("Друк"), this);
    ui.closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    buttons->addWidget(ui.count, 1);
    for (QPushButton* b : {ui.showButton, ui.checkButton, ui.printButton, ui.closeButton})
        buttons->addWidget(b);
    v->addLayout(buttons);

    connect(ui.showButton, &QPushButton::clicked, this, &TAuditForm::Refresh);
    connect(ui.patient, &QLineEdit::returnPressed, this, &TAuditForm::Refresh);
    connect(ui.checkButton, &QPushButton::clicked, this, &TAuditForm::CheckChain);
    connect(ui.printButton, &QPushButton::clicked, this, &TAuditForm::Print);
    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool TAuditForm::MayReadJournal(const Context& ctx) {
    return ctx.user.IsAdministrator();
}

bool TAuditForm::MayReadCardHistory(const Context& ctx) {
    return ctx.user.IsAdministrator() || ctx.user.rights.vedit;
}

void TAuditForm::OpenJournal() {
    if (!MayReadJournal(m_ctx)) {
        ShowWarning(QStringLiteral("Журнал змін може переглядати лише адміністратор."));
        return;
    }
    m_pid = 0;
    m_heading = QStringLiteral("Журнал змін");
    // The journal opens on the last 30 days, up to today.
    ui.from->setDate(QDate::currentDate().addDays(-30));
    ui.to->setDate(QDate::currentDate());
    ui.patient->clear();
    ui.kind->setCurrentIndex(0);
    // Who read the trail is part of it.
    if (!Guarded([this] {
            WriteAuditEvent(m_ctx.db, QStringLiteral("audit"), 0, 0, QString::fromUtf8(kAuditViewed));
        }))
        return;
    Show(m_heading);
}

void TAuditForm::OpenCardHistory(qint64 pid, const QString& name) {
    if (!MayReadCardHistory(m_ctx)) {
        ShowWarning(
            QStringLiteral("Історію змін картки може переглядати адміністратор або лікар з правом "
                           "редагувати історію хвороби."));
        return;
    }
    // A pid of 0 would switch the window into journal mode, which is why it is refused even after
    // the rights check.
    if (pid == 0) return;
    m_pid = pid;
    m_heading = QStringLiteral("Історія змін картки: ") + name;
    // A card's history opens on a wide range, from 1 January 2000 to today.
    ui.from->setDate(QDate(2000, 1, 1));
    ui.to->setDate(QDate::currentDate());
    // The name is only displayed. Show disables the field in card mode, and Filter then filters by
    // pid, not by this text.
    ui.patient->setText(name);
    ui.kind->setCurrentIndex(0);
    if (!Guarded([&] {
            WriteAuditEvent(m_ctx.db, QStringLiteral("pac"), pid, pid, QString::fromUtf8(kAuditViewed));
        }))
        return;
    Show(m_heading);
}

void TAuditForm::Show(const QString& caption) {
    setWindowTitle(caption);
    ui.patient->setEnabled(m_pid == 0);
    // The previous user selection is kept across refills. If that name is gone, findText gives -1
    // and qMax turns it into 0, which means all users.
    const QString chosen = ui.user->currentText();
    ui.user->clear();
    ui.user->addItem(kAllUsers);
    ui.user->addItems(m_ctx.logins.Names());
    ui.user->setCurrentIndex(qMax(0, ui.user->findText(chosen)));
    Refresh();
    show();
    raise();
    activateWindow();
}

AuditFilter TAuditForm::Filter() const {
    AuditFilter filter;
    // The end date runs to 23:59:59, so entries from the whole last day are included.
    filter.from = QDateTime(ui.from->date(), QTime(0, 0));
    filter.to = QDateTime(ui.to->date(), QTime(23, 59, 59));
    // Index 0 is the all-users entry, which sets no user name.
    if (ui.user->currentIndex() > 0) filter.userName = ui.user->currentText();
    filter.pid = m_pid;
    if (m_pid == 0) filter.patientName = ui.patient->text().trimmed();
    filter.table = ui.kind->currentData().toString();
    return filter;
}

void TAuditForm::Refresh() {
    // The same check as at opening: the window may have stayed open across a change of user.
    if (m_pid == 0 ? !MayReadJournal(m_ctx) : !MayReadCardHistory(m_ctx)) {
        close();
        return;
    }
    // When the query fails, the table and m_entries keep the previous results.
    if (!Guarded([this] { m_entries = AuditEntries(m_ctx.db, Filter()); })) return;
    const Rows lines = AuditPrintRows(m_entries);
    ui.list->setRowCount(lines.Count());
    // These keys name the columns of AuditPrintRows, in the same order as the header labels.
    const char* columns[] = {"when",   "user",  "workstation", "kind", "patient",
                             "action", "field", "before",      "after"};
    for (int r = 0; r < lines.Count(); ++r)
        for (int c = 0; c < 9; ++c)
            ui.list->setItem(
                r, c, new QTableWidgetItem(lines.Value(r, QString::fromLatin1(columns[c])).toString()));
    ui.list->resizeColumnsToContents();
    ui.count->setText(QStringLiteral("Записів: %1").arg(m_entries.size()));
}

void TAuditForm::CheckChain() {
    qint64 broken = 0;
    // A result of 0 means the chain is intact; any other value is the number of the first broken
    // entry.
    if (!Guarded([this, &broken] { broken = FirstBrokenAuditRow(m_ctx.db); })) return;
    if (broken == 0)
        ShowInfo(QStringLiteral("Журнал змін цілий: жоден запис не змінено, не вставлено і не видалено."));
    else
        ShowWarning(QStringLiteral("Журнал змін пошкоджено: запис №%1 змінено, або перед ним вставлено чи "
                                   "видалено запис.")
                        .arg(broken));
}

void TAuditForm::Print() {
    // Nothing happens when no report window exists.
    if (m_ctx.windows.report) m_ctx.windows.report->PrintAudit(AuditPrintRows(m_entries), m_heading);
}

}  // namespace orvex
