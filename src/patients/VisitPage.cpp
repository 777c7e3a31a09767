/*
 * Shows and edits the current patient's visits: a tab bar with one tab per row of the visit row
 * set, the date and time, four texts bound to visit columns, the price, and a grid of report
 * items. The visit row set drives everything: its currentChanged, posted, cancelled and rowChanged
 * signals refresh the tabs, the date and time panel, the price and the grid. An edit is held under
 * a network lock and saved after two idle minutes. The treatment menu's report items wait in
 * m_pendingItems until the visit is posted, and the grid lists them together with the stored ones.
 * After a save, other workstations are told to refresh, and a refresh that arrives during an edit
 * is put off until the edit ends.
 */
#include "patients/VisitPage.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/EditLock.h"
#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/Prompt.h"
#include "core/db/DateNumber.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "patients/TKartForm.h"
#include "patients/TPlanForm.h"
#include "patients/VisitMenus.h"
#include "finance/TAccountForm.h"
#include "reports/TZvitEditForm.h"

namespace orvex {
namespace {

// The minutes of a time read as two digits: 9:05, never 9:5.
class MinuteSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads to two digits with '0', so 5 reads "05"; the hour spin box is a plain QSpinBox and is
    // not padded.
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')); }
};

// The same text box for each of the four visit texts; the parent makes the page own it.
QPlainTextEdit* Memo(QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setMinimumHeight(60);
    return memo;
}

}  // namespace

// The row sets are made before the widgets because the field bindings and the items model need
// them; the menus come last because they take the finished page.
VisitPage::VisitPage(Context& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    m_visits = new RowSet(ctx.db, this);
    // Edits of the current visit are written back to table vidv, with rows identified by vid.
    m_visits->SetUpdateTable(QStringLiteral("vidv"), QStringLiteral("vid"));
    m_items = new RowSet(ctx.db, this);
    m_itemModel = new RowSetModel(*m_items,
                                  {{QStringLiteral("cnt"), QStringLiteral("К-сть")},
                                   {QStringLiteral("name"), QStringLiteral("у звіт")}},
                                  this);

    QWidget* page = this;
    auto* v = new QVBoxLayout(page);

    auto* head = new QHBoxLayout;
    ui.visitTabs = new QTabBar(page);
    ui.visitTabs->setExpanding(false);
    ui.visitTabs->setUsesScrollButtons(true);
    ui.visitTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // A user's tab click moves the row set; code that sets the index itself blocks the bar's
    // signals so this does not loop back.
    connect(ui.visitTabs, &QTabBar::currentChanged, this, &VisitPage::SelectVisitTab);
    connect(ui.visitTabs, &QWidget::customContextMenuRequested, this, &VisitPage::ShowTabMenu);
    head->addWidget(ui.visitTabs, 1);
    // Starts as "0 з 0" until a patient's visits are loaded.
    ui.visitCounter = new QLabel(VisitCounterText(0, 0), page);
    head->addWidget(ui.visitCounter);
    v->addLayout(head);

    auto* box = new QHBoxLayout;
    ui.newVisitButton = new QPushButton(QStringLiteral("Нове"), page);
    ui.deleteVisitButton = new QPushButton(QStringLiteral("Видалити"), page);
    connect(ui.newVisitButton, &QPushButton::clicked, this, &VisitPage::AddVisit);
    connect(ui.deleteVisitButton, &QPushButton::clicked, this, &VisitPage::DeleteVisit);
    box->addWidget(new QLabel(QStringLiteral("Відвідування"), page));
    box->addWidget(ui.newVisitButton);
    box->addWidget(ui.deleteVisitButton);
    box->addSpacing(20);

    ui.dateTimePanel = new QWidget(page);
    auto* dt = new QHBoxLayout(ui.dateTimePanel);
    dt->setContentsMargins(0, 0, 0, 0);
    ui.visitDate = new DateField(ui.dateTimePanel);
    ui.visitHour = new QSpinBox(ui.dateTimePanel);
    ui.visitHour->setRange(0, 23);
    ui.visitMinute = new MinuteSpinBox(ui.dateTimePanel);
    ui.visitMinute->setRange(0, 59);
    dt->addWidget(new QLabel(QStringLiteral("Дата:"), ui.dateTimePanel));
    dt->addWidget(ui.visitDate);
    dt->addWidget(new QLabel(QStringLiteral("Час:"), ui.dateTimePanel));
    dt->addWidget(ui.visitHour);
    dt->addWidget(new QLabel(QStringLiteral(":"), ui.dateTimePanel));
    dt->addWidget(ui.visitMinute);
    box->addWidget(ui.dateTimePanel);
    box->addStretch(1);
    v->addLayout(box);
    connect(ui.visitDate, &QDateEdit::userDateChanged, this, &VisitPage::VisitDateChosen);
    // valueChanged fires for setValue too, so ShowVisitDateTime raises m_showingVisit to keep its
    // own writes from starting an edit.
    connect(ui.visitHour, &QSpinBox::valueChanged, this, &VisitPage::VisitTimeChosen);
    connect(ui.visitMinute, &QSpinBox::valueChanged, this, &VisitPage::VisitTimeChosen);

    auto* grid = new QGridLayout;
    ui.skargy = Memo(page);
    ui.anamnez = Memo(page);
    ui.diag = Memo(page);
    ui.likuv = Memo(page);
    const QList<QPair<const char*, QPlainTextEdit*>> memos = {{"Скарги :", ui.skargy},
                                                              {"Об`єктивно:", ui.anamnez},
                                                              {"Діагноз :", ui.diag},
                                                              {"Лікування :", ui.likuv}};
    int row = 0;
    for (const auto& [caption, memo] : memos) {
        auto* label = new QLabel(QString::fromUtf8(caption), page);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, row, 0);
        grid->addWidget(memo, row, 1);
        ++row;
    }
    // Each binding ties a text box to a vidv column of the current visit; ApplyVisitRights sets
    // read-only through these four.
    m_memoBindings = {new FieldBinding(*m_visits, QStringLiteral("skargy"), ui.skargy, this),
                      new FieldBinding(*m_visits, QStringLiteral("anamnez"), ui.anamnez, this),
                      new FieldBinding(*m_visits, QStringLiteral("diag"), ui.diag, this),
                      new FieldBinding(*m_visits, QStringLiteral("likuv"), ui.likuv, this)};

    ui.priceLabel = new QLabel(QStringLiteral("Ціна лікування:"), page);
    ui.price = new MoneyEdit(page);
    ui.price->setMaximumWidth(140);
    connect(ui.price, &MoneyEdit::amountEdited, this, &VisitPage::PriceEdited);
    ui.priceUnit = new QLabel(QStringLiteral("грн."), page);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(ui.price);
    priceRow->addWidget(ui.priceUnit);
    priceRow->addStretch(1);
    grid->addWidget(ui.priceLabel, row, 0);
    grid->addLayout(priceRow, row, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid, 1);

    ui.itemsGrid = new QTableView(page);
    ui.itemsGrid->setModel(m_itemModel);
    ui.itemsGrid->verticalHeader()->hide();
    ui.itemsGrid->horizontalHeader()->setStretchLastSection(true);
    ui.itemsGrid->setColumnWidth(0, 60);
    ui.itemsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.itemsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.itemsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.itemsGrid->setMaximumHeight(130);
    ui.itemsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_itemModel->Follow(ui.itemsGrid->selectionModel());
    connect(ui.itemsGrid, &QWidget::customContextMenuRequested, this, &VisitPage::ShowItemsMenu);
    v->addWidget(ui.itemsGrid);

    auto* actions = new QHBoxLayout;
    ui.formulaButton = new QPushButton(QStringLiteral("Формула"), page);
    connect(ui.formulaButton, &QPushButton::clicked, this, &VisitPage::formulaRequested);
    actions->addWidget(ui.formulaButton);
    // Every button starts disabled until SetPatientPresent, and the caption bytes decide what each
    // one does.
    for (const char* caption : {"Баланс", "Оплата послуг", "Назначити", "Назначення", "План лікування"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), page);
        b->setEnabled(false);
        actions->addWidget(b);
        const QByteArray name(caption);
        // Both payment buttons open the same account window; they are kept in their own list so
        // ApplyUser can hide them from users without pvis.
        if (name == "Баланс" || name == "Оплата послуг") {
            ui.paymentControls.append(b);
            connect(b, &QPushButton::clicked, this, &VisitPage::OpenAccount);
            continue;
        }
        ui.patientControls.append(b);
        if (name == "Назначити") {
            connect(b, &QPushButton::clicked, this, [this] {
                if (m_ctx.windows.kart) m_ctx.windows.kart->AppointPatient();
            });
        } else if (name == "Назначення") {
            connect(b, &QPushButton::clicked, this, [this] {
                if (m_ctx.windows.kart) m_ctx.windows.kart->ShowAppointments();
            });
        } else {
            connect(b, &QPushButton::clicked, this, [this] {
                if (!m_ctx.patient.IsPresent() || !m_ctx.windows.plan) return;
                m_ctx.windows.plan->show();
                m_ctx.windows.plan->raise();
            });
        }
    }
    actions->addStretch(1);
    v->addLayout(actions);

    // Started by editStarted and stopped by VisitEditEnded; when it fires 120000 ms (two minutes)
    // into an edit, it stops itself and posts the visit.
    vTimer = new QTimer(this);
    vTimer->setInterval(120000);
    connect(vTimer, &QTimer::timeout, this, [this] {
        vTimer->stop();
        if (m_visits->IsEditing()) SaveVisit();
    });

    // Editing a visit holds its lock; the lock goes before the edit's end is announced.
    LockWhileEditing(*m_visits, ctx.network, u'v', QStringLiteral("vid"));
    connect(m_visits, &RowSet::editStarted, vTimer, qOverload<>(&QTimer::start));
    // When the treatment text is empty and the grid still lists items, the user may choose to
    // delete the rows this visit has in zvit.
    m_visits->AddPostCheck([this](RowSet& rows) {
        if (rows.Text(QStringLiteral("likuv")).isEmpty() && m_items->IsOpen() && !m_items->IsEmpty() &&
            AskYesNo(QStringLiteral(
                "Інформація про лікування пуста. Видалити звітну інформацію щодо цього лікування?")))
            DeleteReportItems(m_ctx.db, rows.Int(QStringLiteral("vid")));
    });
    connect(m_visits, &RowSet::posted, this, [this] { VisitEditEnded(true); });
    connect(m_visits, &RowSet::cancelled, this, [this] { VisitEditEnded(false); });
    connect(m_visits, &RowSet::currentChanged, this, &VisitPage::VisitChanged);
    // Only a change to the current row refreshes the price; a change to another row leaves the
    // field alone.
    connect(m_visits, &RowSet::rowChanged, this, [this](int position) {
        if (position == m_visits->Position()) ShowPrice();
    });
    // Sent by other workstations after they save, add or delete visits.
    connect(&ctx.notifications, &Notifications::visitRefresh, this, &VisitPage::VisitRefreshTick);

    m_menus = new VisitMenus(ctx, *this);
    m_menus->LoadAll();
}

// Both actions need the vedit right; deleting also needs a selected item.
void VisitPage::ShowItemsMenu(const QPoint& at) {
    QMenu menu(this);
    const bool vedit = m_ctx.user.rights.vedit;
    menu.addAction(QStringLiteral("Видалити елемент звітної інформації"), this, &VisitPage::DeleteReportItem)
        ->setEnabled(vedit && m_items->HasCurrent());
    menu.addAction(QStringLiteral("Редагувати звітну інформацію"), this, &VisitPage::EditReportItems)
        ->setEnabled(vedit);
    menu.exec(ui.itemsGrid->viewport()->mapToGlobal(at));
}

// The timer stops first so an auto-save cannot run after the edit is over. After a post, other
// workstations get kVisitRefresh.
void VisitPage::VisitEditEnded(bool posted) {
    vTimer->stop();
    if (posted) {
        // The treatment menu's report items reach the database only now; one that fails is
        // skipped and the rest still written, and the user hears of it once.
        if (m_pendingItems.Write(m_ctx.db) > 0)
            ShowError(QStringLiteral("Частину звітної інформації цього відвідування не вдалося зберегти."));
        OpenReportItems();
        m_ctx.network->SendNotification(kVisitRefresh);
    } else {
        m_pendingItems.Clear();
        OpenReportItems();  // the queued items leave the grid with the edit
    }
    // A refresh that arrived during the edit runs now, outside the row set's own signal.
    if (m_refreshPending) QTimer::singleShot(0, this, &VisitPage::VisitRefreshTick);
}

// During an edit, a requery would drop the user's changes, so only the flag is set and
// VisitEditEnded calls back later. A failed requery still rebuilds the tabs and the panel from
// whatever the row set holds.
void VisitPage::VisitRefreshTick() {
    m_refreshPending = false;
    if (!m_visits->IsOpen()) return;
    if (m_visits->IsEditing()) {
        m_refreshPending = true;
        return;
    }
    Guarded([this] { m_visits->Requery(); });
    RebuildTabs();
    VisitChanged();
}

// The queue is cleared only after a pending edit has been posted, so queued items are never lost
// from a visit that stays in edit.
bool VisitPage::LoadVisits() {
    // A failed save keeps the visit in edit and on screen: closing the visits would lose it.
    if (!Guarded([this] {
            if (m_visits->IsEditing()) m_visits->Post();
        }))
        return false;
    m_pendingItems.Clear();
    // With no patient the row set stays closed, RebuildTabs leaves the bar empty and VisitChanged
    // hides the panel.
    m_visits->Close();
    if (m_ctx.patient.IsPresent()) {
        Guarded([this] {
            m_visits->SetSql(VisitsSql(m_ctx.patient.pid()));
            m_visits->Open();
            // VisitsSql orders by vdate ascending, so Last selects the newest visit.
            m_visits->Last();
        });
    }
    RebuildTabs();
    VisitChanged();
    return true;
}

// Closes without posting, so an open edit is discarded rather than saved.
void VisitPage::Clear() {
    m_visits->Close();
    m_items->Close();
    RebuildTabs();
}

void VisitPage::SetPatientPresent(bool present) {
    ui.newVisitButton->setEnabled(present);
    ui.formulaButton->setEnabled(present);
    for (QWidget* w : std::as_const(ui.paymentControls)) w->setEnabled(present);
    for (QWidget* w : std::as_const(ui.patientControls)) w->setEnabled(present);
}

void VisitPage::OpenAccount() {
    // Needs a patient, the pvis right and an account window; if any is missing, nothing happens.
    if (!m_ctx.patient.IsPresent() || !m_ctx.user.rights.pvis || !m_ctx.windows.account) return;
    m_ctx.windows.account->show();
    m_ctx.windows.account->raise();
}

void VisitPage::EditReportItems() {
    if (!m_ctx.user.rights.vedit || !m_ctx.windows.zvitEdit) return;
    // A visit not saved yet has no number: the editor then adds nothing.
    const int vid = m_visits->HasCurrent() ? m_visits->Int(QStringLiteral("vid")) : 0;
    m_ctx.windows.zvitEdit->EditItems(*m_items, vid);
    // Reopened so the grid shows the editor's changes.
    OpenReportItems();  // with the items still queued for the visit
}

// The price and payment buttons follow pvis; the enabled and read-only states follow from
// ApplyVisitRights.
void VisitPage::ApplyUser() {
    const bool pvis = m_ctx.user.rights.pvis;
    ui.price->setVisible(pvis);
    ui.priceLabel->setVisible(pvis);
    ui.priceUnit->setVisible(pvis);
    for (QWidget* w : std::as_const(ui.paymentControls)) w->setVisible(pvis);
    ApplyVisitRights();
}

void VisitPage::RebuildTabs() {
    // Removing and adding tabs would otherwise emit currentChanged and move the row set to tab 0.
    const QSignalBlocker block(ui.visitTabs);
    while (ui.visitTabs->count() > 0) ui.visitTabs->removeTab(0);
    if (m_visits->IsOpen()) {
        const int column = m_visits->ColumnIndex(QStringLiteral("vdate"));
        // Tab i stands for row i. vdate is stored as a number that DateOfNumber turns into a date;
        // a null date shows "?".
        for (int i = 0; i < m_visits->Count(); ++i) {
            const QVariant stored = m_visits->ValueAt(i, column);
            ui.visitTabs->addTab(stored.isNull() ? QStringLiteral("?")
                                                 : VisitTabCaption(DateOfNumber(stored.toDouble())));
        }
        ui.visitTabs->setCurrentIndex(m_visits->Position());
    }
}

// A negative index (the bar is empty) or the tab already shown does nothing.
void VisitPage::SelectVisitTab(int index) {
    if (!m_visits->IsOpen() || index < 0 || index == m_visits->Position()) return;
    Guarded([&] { m_visits->SetPosition(index); });  // posts a pending edit of the visit left
    const QSignalBlocker block(ui.visitTabs);
    // If SetPosition failed because the pending edit could not be posted, the row set stays put
    // and this sets the bar back: clicking tab 3 while on tab 1 leaves tab 1 selected.
    ui.visitTabs->setCurrentIndex(m_visits->Position());
}

void VisitPage::VisitChanged() {
    const bool any = m_visits->HasCurrent();
    {
        const QSignalBlocker block(ui.visitTabs);
        if (any) ui.visitTabs->setCurrentIndex(m_visits->Position());
    }
    // Position is zero-based, so the third of five visits reads "3 з 5".
    ui.visitCounter->setText(any ? VisitCounterText(m_visits->Position() + 1, m_visits->Count())
                                 : VisitCounterText(0, 0));
    ShowVisitDateTime();
    ShowPrice();
    OpenReportItems();
    ApplyVisitRights();
}

void VisitPage::ShowVisitDateTime() {
    const bool any = m_visits->HasCurrent();
    ui.dateTimePanel->setVisible(any);
    if (!any) return;
    // Guards against the spin boxes' and date field's change signals while stored values are
    // shown. A missing time shows 0:00.
    m_showingVisit = true;
    ui.visitDate->SetValue(m_visits->Date(QStringLiteral("vdate")));
    const QTime time = m_visits->Time(QStringLiteral("vtime"));
    ui.visitHour->setValue(time.isValid() ? time.hour() : 0);
    ui.visitMinute->setValue(time.isValid() ? time.minute() : 0);
    m_showingVisit = false;
}

// The new date is written only with vedit and when Edit succeeds. Otherwise the stored values are
// shown again. If an exception was handled, the method returns before the tab is touched.
void VisitPage::VisitDateChosen() {
    if (m_showingVisit || !m_visits->HasCurrent()) return;
    bool refused = !m_ctx.user.rights.vedit;
    if (!Guarded([&] {
            refused = refused || !m_visits->Edit();
            if (!refused) m_visits->SetDate(QStringLiteral("vdate"), ui.visitDate->Value());
        }))
        return;
    if (refused) {
        ShowVisitDateTime();
        return;
    }
    const QDate day = ui.visitDate->Value();
    // Only this tab's caption changes; the order of the tabs follows vdate only after the next
    // query.
    ui.visitTabs->setTabText(m_visits->Position(),
                             day.isValid() ? VisitTabCaption(day) : QStringLiteral("?"));
}

// Uses the same right and Edit rule as the date. The hour and minute spin boxes are read together,
// so changing one keeps the other.
void VisitPage::VisitTimeChosen() {
    if (m_showingVisit || !m_visits->HasCurrent()) return;
    bool refused = !m_ctx.user.rights.vedit;
    Guarded([&] {
        refused = refused || !m_visits->Edit();
        if (!refused)
            m_visits->SetTime(QStringLiteral("vtime"), QTime(ui.visitHour->value(), ui.visitMinute->value()));
    });
    if (refused) ShowVisitDateTime();
}

void VisitPage::ShowPrice() {
    // While PriceEdited writes the amount, rowChanged would reload the field under the user's
    // caret.
    if (m_typingPrice) return;
    if (m_visits->HasCurrent())
        ui.price->SetAmount(m_visits->MoneyValue(QStringLiteral("sum")));
    else
        ui.price->Clear();
}

// With no current visit, the typed amount is not written and the field keeps its text.
void VisitPage::PriceEdited(Money amount) {
    if (!m_visits->HasCurrent()) return;
    m_typingPrice = true;
    bool refused = !m_ctx.user.rights.vedit;
    Guarded([&] {
        refused = refused || !m_visits->Edit();
        if (!refused) m_visits->SetMoney(QStringLiteral("sum"), amount);
    });
    m_typingPrice = false;
    if (refused) ShowPrice();
}

void VisitPage::OpenReportItems() {
    // Closed first, so with no current visit the grid is empty.
    m_items->Close();
    if (!m_visits->HasCurrent()) return;
    Guarded([this] {
        // Queued items for this visit are merged into the query, so the grid shows them before
        // they are written.
        m_items->SetSql(ReportItemsSql(m_visits->Int(QStringLiteral("vid")), m_pendingItems.Items()));
        m_items->Open();
    });
}

void VisitPage::QueueReportItems(int vid, const QStringList& entries, int teeth) {
    m_pendingItems.Add(vid, entries, teeth);
    OpenReportItems();
}

// The text boxes, price and grid need a visit, and vedit makes them writable. The date and time
// fields follow vedit alone, since their panel is hidden when there is no visit.
void VisitPage::ApplyVisitRights() {
    const bool any = m_visits->HasCurrent();
    const bool vedit = m_ctx.user.rights.vedit;
    for (QPlainTextEdit* memo : {ui.skargy, ui.anamnez, ui.diag, ui.likuv}) memo->setEnabled(any);
    // Through the bindings: they set the memos read-only themselves whenever they show a row.
    for (FieldBinding* binding : std::as_const(m_memoBindings)) binding->SetReadOnly(!vedit);
    ui.price->setEnabled(any);
    ui.price->setReadOnly(!vedit);
    ui.itemsGrid->setEnabled(any);
    ui.visitDate->setEnabled(vedit);
    ui.visitHour->setEnabled(vedit);
    ui.visitMinute->setEnabled(vedit);
    ui.deleteVisitButton->setEnabled(any && vedit);
}

void VisitPage::AddVisit() {
    if (!m_ctx.patient.IsPresent()) return;
    // A new visit is refused while the link to the server is down.
    if (m_ctx.serverLinkDown) {
        ShowWarning(QStringLiteral("Не можна додавати направлення, оскільки відсутній зв`язок із сервером."));
        return;
    }
    // The visit in edit is saved first; if it cannot be, it stays on screen and nothing is added.
    if (!Guarded([this] {
            if (m_visits->IsEditing()) m_visits->Post();
        }))
        return;
    // The visit is stamped with the current date and time. An answer of 0 from the insert is
    // reported as an error, and the list is reloaded in every case.
    Guarded([this] {
        if (orvex::AddVisit(m_ctx.db, m_ctx.patient.pid(), QDateTime::currentDateTime()) == 0)
            ShowError(Lang(QStringLiteral("Msg.VidvAddError")));
    });
    ReloadAndAnnounceVisits();
}

bool VisitPage::MayEditHistory() {
    if (m_ctx.user.rights.vedit) return true;
    ShowWarning(QStringLiteral("У Вас не має прав на зміну історії хвороби !"));
    return false;
}

// Setting the index emits currentChanged, so SelectVisitTab moves the row set to that visit,
// posting any pending edit.
void VisitPage::ShowTabMenu(const QPoint& at) {
    // The menu acts on the visit whose tab was clicked.
    const int tab = ui.visitTabs->tabAt(at);
    if (tab >= 0 && tab != ui.visitTabs->currentIndex()) ui.visitTabs->setCurrentIndex(tab);
    QMenu menu(this);
    // Offered without an action, as the program has always had it.
    menu.addAction(QStringLiteral("Нове відвідування"))->setEnabled(false);
    menu.addAction(QStringLiteral("Видалити відвідування"), this, &VisitPage::DeleteVisit)
        ->setEnabled(m_visits->HasCurrent() && m_ctx.user.rights.vedit);
    menu.exec(ui.visitTabs->mapToGlobal(at));
}

// Loads the visits, tells other workstations to refresh, then loads them again.
void VisitPage::ReloadAndAnnounceVisits() {
    LoadVisits();
    m_ctx.network->SendNotification(kVisitRefresh);
    LoadVisits();
}

void VisitPage::DeleteVisit() {
    if (!m_visits->HasCurrent() || !MayEditHistory()) return;
    const int vid = m_visits->Int(QStringLiteral("vid"));
    // A true answer from CheckLock for "v" plus the visit number stops the delete; the message
    // covers both another user's edit and a missing server link.
    if (m_ctx.network->CheckLock("v" + QString::number(vid))) {
        ShowWarning(
            QStringLiteral("Відвідування редагується іншим користувачом, або відсутній зв`язок з сервером!"));
        return;
    }
    if (m_visits->IsEditing()) return;
    if (!AskYesNo(QStringLiteral("Ви дійсно бажаєте видалити відвідування %1 ?")
                      .arg(LongDate(m_visits->Date(QStringLiteral("vdate"))))))
        return;
    Guarded([&] {
        // orvex::DeleteVisit removes the visit's report items before the visit row.
        if (orvex::DeleteVisit(m_ctx.db, vid) == 0) ShowError(Lang(QStringLiteral("Msg.VidvAddError")));
    });
    ReloadAndAnnounceVisits();
}

// Errors are handled by Guarded; the edit then stays open.
void VisitPage::SaveVisit() {
    Guarded([this] {
        if (m_visits->IsEditing()) m_visits->Post();
    });
}

void VisitPage::CancelVisit() {
    if (m_visits->IsEditing()) m_visits->Cancel();
    // The date, time and price are not bound fields, so after a cancel they are read again from
    // the row set.
    ShowVisitDateTime();
    ShowPrice();
}

void VisitPage::DeleteReportItem() {
    if (!m_items->HasCurrent() || !m_ctx.user.rights.vedit) return;
    if (!AskYesNo("Бажаєте видалити \"" + m_items->Text(QStringLiteral("name")) + "\" ?")) return;
    const int zid = m_items->Int(QStringLiteral("zid"));
    // Queued rows carry zid −(k+1) for queue index k, so zid −3 removes queue entry 2.
    if (zid < 0)
        m_pendingItems.Remove(-zid - 1);  // queued, not written yet
    else
        Guarded([this, zid] { orvex::DeleteReportItem(m_ctx.db, zid); });
    OpenReportItems();
}

}  // namespace orvex
