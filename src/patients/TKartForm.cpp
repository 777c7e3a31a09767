/*
 * The card-file main window: on the left a list of patients filtered by group, on the right tabs
 * for the card and the visit history. One row set of patients drives the window: the context's
 * patient follows its current row, its edit state enables Save and Cancel, each post broadcasts a
 * card refresh, and card refreshes coming from the network wait while the card or a visit is being
 * edited. Most actions first call PostPendingEdits, which saves the visit and then the patient;
 * when that fails the action stops and the edit stays on screen. The group selector sets the list
 * filter and, while the window is visible, publishes its group to the context. Printing,
 * appointments, reminders, search and group management are handed to other windows from the
 * context and are skipped when those windows are absent.
 */
#include "patients/TKartForm.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/ServerLink.h"
#include "users/TAuditForm.h"
#include "core/Context.h"
#include "core/EditLock.h"
#include "core/Errors.h"
#include "core/Prompt.h"
#include "core/Shell.h"
#include "core/WindowLayout.h"
#include "core/db/Collation.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "patients/CardPage.h"
#include "patients/Registration.h"
#include "patients/TAddUser.h"
#include "patients/TFindForm.h"
#include "patients/TArchForm.h"
#include "patients/TPlanForm.h"
#include "patients/TKartFormulaForm.h"
#include "patients/VisitPage.h"
#include "scheduling/TNaprForm.h"
#include "scheduling/TNewNagadForm.h"
#include "scheduling/TWeekForm.h"
#include "reports/THistoryForm.h"
#include "reports/ReportPreview.h"
#include "reports/ReportSet.h"
#include "users/TDocSelForm.h"

namespace orvex {
namespace {

// Settings key for the list pane's width: read in the constructor and written on each hide.
const QString kListWidthKey = QStringLiteral("kart/listWidth");
// Shown by LocatePatient when the patient cannot be found even after the list has been read again.
const QString kCannotOpenCard = QStringLiteral("Не вдається відкрити картку цього пацієнта !");

}  // namespace

TKartForm::TKartForm(Context& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Картотека"));
    resize(1024, 700);

    // The row set and its model must exist before BuildListPane, whose table is bound to
    // m_patientModel.
    m_patients = new RowSet(ctx.db, this);
    m_patients->SetUpdateTable(QStringLiteral("pac"), QStringLiteral("pid"));
    m_patientModel =
        new RowSetModel(*m_patients, {{QStringLiteral("pname"), QStringLiteral("Пацієнти")}}, this);
    // The context's patient follows this row set; the destructor detaches it, since the row set
    // belongs to this window.
    ctx.patient.Follow(m_patients);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    ui.split = new QSplitter(Qt::Horizontal, central);
    QSplitter* split = ui.split;
    split->addWidget(BuildListPane());
    ui.pages = new QTabWidget(split);
    ui.card = new CardPage(ctx, *m_patients, ui.pages);
    ui.visits = new VisitPage(ctx, ui.pages);
    // The card's many fields scroll on a low screen rather than push the buttons off it.
    auto* cardScroll = new QScrollArea(ui.pages);
    cardScroll->setWidget(ui.card);
    cardScroll->setWidgetResizable(true);
    cardScroll->setFrameShape(QFrame::NoFrame);
    ui.pages->addTab(cardScroll, QStringLiteral("Картка"));
    ui.pages->addTab(ui.visits, QStringLiteral("Історія хвороби"));
    split->addWidget(ui.pages);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    // Wide enough for a full name with patronymic; the user may widen it, and it stays so.
    const int listWidth = ReadLayoutSize(kListWidthKey, 320);
    split->setSizes({listWidth, width() - listWidth});
    v->addWidget(split, 1);
    v->addWidget(BuildBottomButtons());
    setCentralWidget(central);
    BuildMenus();

    // Editing a card holds its lock; the lock goes before the edit's end is announced.
    LockWhileEditing(*m_patients, ctx.network, u'p', QStringLiteral("pid"));
    m_patients->AddPostCheck([](RowSet& rows) {
        // Trimming first means a name of only spaces is refused just like an empty one.
        if (rows.Text(QStringLiteral("pname")).trimmed().isEmpty())
            throw Refusal(QStringLiteral("Ім`я пацієнта не може бути пустим !"));
    });
    // The visit in edit belongs to the patient under the cursor: it is saved before the cursor
    // moves, and when that fails the list stays where it is.
    m_patients->AddLeaveCheck([this](RowSet&) {
        RowSet& visits = ui.visits->visits();
        // Post can throw, and then the cursor keeps its row, as the comment above says.
        if (visits.IsEditing()) visits.Post();
    });
    // Post and cancel both end a card edit; PatientEditEnded broadcasts a refresh only after a
    // post.
    connect(m_patients, &RowSet::posted, this, [this] { PatientEditEnded(true); });
    connect(m_patients, &RowSet::cancelled, this, [this] { PatientEditEnded(false); });
    connect(m_patients, &RowSet::stateChanged, this, &TKartForm::UpdateEditButtons);
    // Both row sets feed the same Save/Cancel state, so the buttons are enabled while either of
    // them is being edited.
    connect(&ui.visits->visits(), &RowSet::stateChanged, this, &TKartForm::UpdateEditButtons);
    connect(m_patients, &RowSet::currentChanged, this, &TKartForm::PatientChanged);
    connect(m_patients, &RowSet::reset, this, &TKartForm::UpdateTitle);
    connect(m_patients, &RowSet::rowChanged, this, [this](int position) {
        // Only a change to the current row redraws the card; changes to other rows need nothing on
        // the card page.
        if (position == m_patients->Position()) ui.card->ShowPatient();
    });
    connect(&ctx.notifications, &Notifications::cardRefresh, this, &TKartForm::CardRefreshTick);
    // What other windows of this workstation changed: the groups manager, the photographs.
    connect(&ctx.notifications, &Notifications::groupsChanged, this, &TKartForm::BuildGroups);
    connect(&ctx.notifications, &Notifications::patientListChanged, this, &TKartForm::ReloadPatientList);
    for (auto signal : {&RowSet::posted, &RowSet::cancelled}) {
        // A refresh that waited on a visit edit runs once that edit is posted or cancelled; the
        // zero-delay timer lets the row set finish its own signal first, as PatientEditEnded does.
        connect(&ui.visits->visits(), signal, this, [this] {
            if (m_refreshPending) QTimer::singleShot(0, this, &TKartForm::CardRefreshTick);
        });
    }
    connect(ui.pages, &QTabWidget::currentChanged, this, &TKartForm::PageChosen);
    connect(ui.card, &CardPage::formulaRequested, this, &TKartForm::ShowFormula);
    connect(ui.card, &CardPage::reminderRequested, this, &TKartForm::AddReminder);
    connect(ui.visits, &VisitPage::formulaRequested, this, &TKartForm::ShowFormula);

    ui.pages->setCurrentIndex(0);
    // With no open database, the group list stays empty and ApplyGroupFilter does nothing.
    if (ctx.db.IsOpen()) BuildGroups();
    UpdateEnabled();
    UpdateEditButtons();
}

// The card-file group is reset to 0 so that no other window still sees this window's group once it
// is gone.
TKartForm::~TKartForm() {
    m_ctx.patient.Follow(nullptr);
    m_ctx.cardFileGroup = 0;
}

QWidget* TKartForm::BuildListPane() {
    auto* pane = new QWidget(this);
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);

    ui.userPanel = new QPushButton(pane);
    ui.userPanel->setToolTip(QStringLiteral("Клацніть мишою для зміни користувача"));
    ui.userPanel->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: bold; text-align: left; padding: 4px 8px; }"));
    // The button's text is the user's name, set in showEvent; without a shell a click does
    // nothing.
    connect(ui.userPanel, &QPushButton::clicked, this, [this] {
        if (m_ctx.shell) m_ctx.shell->SwitchUser();
    });
    v->addWidget(ui.userPanel);

    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel(QStringLiteral("Група:"), pane));
    ui.groupSelector = new QComboBox(pane);
    groupRow->addWidget(ui.groupSelector, 1);
    v->addLayout(groupRow);
    // currentIndexChanged also fires on changes made in code, so the published group always
    // matches the selector; the filter is applied only on the user's own choice (activated), and
    // BuildGroups and LocatePatient apply it themselves.
    connect(ui.groupSelector, &QComboBox::currentIndexChanged, this, &TKartForm::PublishGroup);
    connect(ui.groupSelector, &QComboBox::activated, this, [this](int index) {
        ApplyGroupFilter(index);
        UpdateEnabled();
    });

    // The title shows a count of 0 until the list is opened; UpdateTitle corrects it.
    ui.listTitle = new QLabel(PatientListTitle(0), pane);
    ui.listTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(ui.listTitle);

    ui.PacList = new QTableView(pane);
    ui.PacList->setModel(m_patientModel);
    m_patientModel->Follow(ui.PacList->selectionModel());
    ui.PacList->horizontalHeader()->hide();
    ui.PacList->horizontalHeader()->setStretchLastSection(true);
    ui.PacList->verticalHeader()->hide();
    ui.PacList->verticalHeader()->setDefaultSectionSize(22);
    ui.PacList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.PacList->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.PacList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.PacList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.PacList, &QWidget::customContextMenuRequested, this, &TKartForm::ShowListMenu);
    v->addWidget(ui.PacList, 1);

    ui.quickSearch = new QLineEdit(pane);
    ui.quickSearch->setPlaceholderText(QStringLiteral("Швидкий пошук"));
    // textEdited fires only on typing, so setting the text in code never moves the cursor.
    connect(ui.quickSearch, &QLineEdit::textEdited, this, &TKartForm::QuickSearch);
    v->addWidget(ui.quickSearch);

    auto* buttons = new QHBoxLayout;
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), pane);
    ui.cancelButton = new QPushButton(QStringLiteral("Відмінити"), pane);
    connect(ui.saveButton, &QPushButton::clicked, this, &TKartForm::SaveChanges);
    connect(ui.cancelButton, &QPushButton::clicked, this, &TKartForm::CancelChanges);
    buttons->addWidget(ui.saveButton);
    buttons->addWidget(ui.cancelButton);
    v->addLayout(buttons);
    return pane;
}

QWidget* TKartForm::BuildBottomButtons() {
    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(QStringLiteral("Новий"), bar);
    connect(add, &QPushButton::clicked, this, &TKartForm::NewPatient);
    h->addWidget(add);
    ui.appointButton = new QPushButton(QStringLiteral("Назначити"), bar);
    ui.appointmentsButton = new QPushButton(QStringLiteral("Назначення"), bar);
    connect(ui.appointButton, &QPushButton::clicked, this, &TKartForm::AppointPatient);
    connect(ui.appointmentsButton, &QPushButton::clicked, this, &TKartForm::ShowAppointments);
    h->addWidget(ui.appointButton);
    h->addWidget(ui.appointmentsButton);
    auto* manager = new QPushButton(QStringLiteral("Менеджер\nгруп"), bar);
    connect(manager, &QPushButton::clicked, this, &TKartForm::ShowGroupsManager);
    h->addWidget(manager);
    ui.sheetButton = new QPushButton(QStringLiteral("Карта пацієнта"), bar);
    ui.sheetButton->setToolTip(QStringLiteral("Перегляд узагальненої інформації по пацієнту"));
    ui.cardPrintButton = new QPushButton(QStringLiteral("Друк медичної картки"), bar);
    ui.cardPrintButton->setToolTip(QStringLiteral("Друк медичної картки (форма 043/о)"));
    ui.historyPrintButton = new QPushButton(QStringLiteral("Історія хвороби"), bar);
    ui.historyPrintButton->setToolTip(QStringLiteral("Друк історії хвороби  (форма 043/о)"));
    connect(ui.sheetButton, &QPushButton::clicked, this, &TKartForm::PrintCardSheet);
    connect(ui.cardPrintButton, &QPushButton::clicked, this, &TKartForm::PrintCard);
    connect(ui.historyPrintButton, &QPushButton::clicked, this, &TKartForm::PrintHistory);
    // The three print buttons start disabled; UpdateEnabled enables them once the list has rows.
    for (QPushButton* b : {ui.sheetButton, ui.cardPrintButton, ui.historyPrintButton}) {
        b->setEnabled(false);
        h->addWidget(b);
    }
    h->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Закрити"), bar);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    h->addWidget(close);
    return bar;
}

void TKartForm::BuildMenus() {
    QMenu* card = menuBar()->addMenu(QStringLiteral("&Картка"));
    QAction* add = card->addAction(QStringLiteral("Нова картка"), this, &TKartForm::NewPatient);
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    QAction* remove =
        card->addAction(QStringLiteral("Видалити картку"), this, &TKartForm::DeleteCurrentPatient);
    // m_patientActions collects the actions that need a current patient; UpdateEnabled switches
    // all of them together.
    m_patientActions.append(remove);
    card->addSeparator();
    QAction* manager = card->addAction(QStringLiteral("Менеджер груп"), this, &TKartForm::ShowGroupsManager);
    manager->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    QAction* search = card->addAction(QStringLiteral("Пошук пацієнта"), this, &TKartForm::SearchPatients);
    search->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    QAction* appoint =
        card->addAction(QStringLiteral("Назначити пацієнта"), this, &TKartForm::AppointPatient);
    m_patientActions.append(appoint);
    // Shown to those who may read it; the window checks the right again when it opens.
    m_changeHistoryAction = card->addAction(QStringLiteral("Історія змін картки"), this, [this] {
        // Does nothing when there is no current patient or no audit window.
        if (HasPatient() && m_ctx.windows.audit)
            m_ctx.windows.audit->OpenCardHistory(m_ctx.patient.pid(), m_ctx.patient.Text(QStringLiteral("pname")));
    });
    m_patientActions.append(m_changeHistoryAction);
    card->addSeparator();
    card->addAction(QStringLiteral("Закрити"), this, &QWidget::close);

    QMenu* visits = menuBar()->addMenu(QStringLiteral("&Відвідування"));
    QAction* newVisit = visits->addAction(QStringLiteral("Нове"), this, [this] {
        // Switching tabs runs PageChosen, which can refuse and keep the old tab; the index check
        // then stops a visit being added on the card tab.
        ui.pages->setCurrentIndex(1);
        if (ui.pages->currentIndex() == 1) ui.visits->AddVisit();
    });
    // Deleting a visit needs the history right, as the page's button does; the action itself
    // checks it too.
    m_deleteVisitAction = visits->addAction(QStringLiteral("Видалити"), this, [this] {
        ui.pages->setCurrentIndex(1);
        if (ui.pages->currentIndex() == 1) ui.visits->DeleteVisit();
    });
    // The delete action is left out of m_patientActions because UpdateEnabled also requires the
    // history right for it.
    m_patientActions.append(newVisit);
}

void TKartForm::PageChosen(int page) {
    // LoadVisits returns false when the visit in edit cannot be saved.
    if (page == 1 && !ui.visits->LoadVisits()) {
        // The visit in edit could not be saved: the user stays where he was, with it.
        const QSignalBlocker block(ui.pages);
        ui.pages->setCurrentIndex(m_page);
        return;
    }
    m_page = page;
}

// ---- The patient list ----------------------------------------------------------------------

bool TKartForm::HasPatient() const {
    return m_patients->HasCurrent();
}

int TKartForm::CurrentPid() const {
    // 0 when there is no current row.
    return HasPatient() ? m_patients->Int(QStringLiteral("pid")) : 0;
}

void TKartForm::UpdateTitle() {
    ui.listTitle->setText(PatientListTitle(m_patients->IsOpen() ? m_patients->Count() : 0));
}

void TKartForm::BuildGroups() {
    // When Guarded reports a failure, the group list is emptied, so the selector ends up empty as
    // well.
    if (!Guarded([this] { m_groups = GroupItems(m_ctx.db); })) m_groups.clear();
    ui.groupSelector->clear();
    for (const GroupItem& g : m_groups) ui.groupSelector->addItem(g.caption);
    // The second item is chosen whenever there are at least two groups (with three groups, item
    // 1), otherwise the first; with no groups the index stays -1 and ApplyGroupFilter returns at
    // once.
    ui.groupSelector->setCurrentIndex(m_groups.size() > 1 ? 1 : 0);
    ApplyGroupFilter(ui.groupSelector->currentIndex());
    PublishGroup();
}

void TKartForm::PublishGroup() {
    const int item = ui.groupSelector->currentIndex();
    // 0 while the window is hidden or no valid item is chosen; showEvent and hideEvent call this,
    // so the published group follows the window's visibility.
    m_ctx.cardFileGroup = isVisible() && item >= 0 && item < m_groups.size() ? m_groups[item].arch : 0;
}

void TKartForm::ApplyGroupFilter(int index) {
    // An index of -1, from an empty or cleared selector, leaves the filter as it is.
    if (index < 0 || index >= m_groups.size()) return;
    Guarded([&] { m_patients->SetFilter(m_groups[index].filter); });
    UpdateTitle();
}

void TKartForm::ReloadPatientList() {
    if (!PostPendingEdits()) return;  // the edits stay on screen
    // Without a current patient, the pid remembered earlier, for example by closeEvent, is kept
    // and located after the reopen.
    if (HasPatient()) m_rememberedPid = CurrentPid();
    Guarded([this] {
        m_patients->Close();
        // The SQL depends on the current user, so each reload follows a user switch.
        m_patients->SetSql(PatientListSql(m_ctx.user));
        m_patients->Open();
        // When the remembered patient is no longer in the list, the cursor stays where Open left
        // it.
        if (m_rememberedPid) m_patients->Locate(QStringLiteral("pid"), *m_rememberedPid);
    });
    UpdateEnabled();
    PatientChanged();
}

bool TKartForm::LocatePatient(const QString& groupName, const QString& column, const QVariant& value) {
    if (ui.groupSelector->currentText() != groupName) {
        // A group caption that is not found falls back to item 0; the filter is applied and the
        // list is read again for the new group.
        const int index = ui.groupSelector->findText(groupName);
        ui.groupSelector->setCurrentIndex(index >= 0 ? index : 0);
        ApplyGroupFilter(ui.groupSelector->currentIndex());
        ReloadPatientList();
    }
    show();
    raise();
    activateWindow();
    // The list is closed after closeEvent, so it is opened before any search.
    if (!m_patients->IsOpen()) ReloadPatientList();
    if (m_patients->Locate(column, value)) return true;
    // A card registered since the list was read (from the day grid, on another workstation).
    ReloadPatientList();
    if (m_patients->Locate(column, value)) return true;
    // Never a neighbour in its place: the card file stays where it was.
    ShowWarning(kCannotOpenCard);
    return false;
}

void TKartForm::QuickSearch(const QString& text) {
    // Empty text or a closed list does nothing, and the cursor stays where it is.
    if (!m_patients->IsOpen() || text.isEmpty()) return;
    const int column = m_patients->ColumnIndex(QStringLiteral("pname"));
    // A linear scan in list order that stops at the first name beginning with the typed text,
    // ignoring case; with the rows "Бондар" and "Бойко", "бо" finds "Бондар" when it comes first.
    for (int i = 0; i < m_patients->Count(); ++i) {
        if (StartsWithNoCase(m_patients->ValueAt(i, column).toString(), text)) {
            // Moving the cursor runs the leave check, which saves the visit in edit; when that
            // fails, Guarded reports it and the list stays put.
            Guarded([&] { m_patients->SetPosition(i); });
            return;
        }
    }
}

void TKartForm::UpdateEnabled() {
    // Everything that acts on a patient depends on the list being open and having at least one
    // row.
    const bool any = m_patients->IsOpen() && !m_patients->IsEmpty();
    ui.pages->setEnabled(any);
    for (QAction* a : std::as_const(m_patientActions)) a->setEnabled(any);
    // This action's visibility follows the reading right, independently of whether a patient is
    // present.
    m_changeHistoryAction->setVisible(TAuditForm::MayReadCardHistory(m_ctx));
    ui.appointButton->setEnabled(any);
    m_deleteVisitAction->setEnabled(any && m_ctx.user.rights.vedit);
    ui.card->SetPatientPresent(any);
    ui.visits->SetPatientPresent(any);
    for (QPushButton* b : {ui.sheetButton, ui.cardPrintButton, ui.historyPrintButton}) b->setEnabled(any);
    // With no rows, the visits are cleared and the card tab is shown, since the disabled pages
    // cannot show a visit.
    if (!any) {
        ui.visits->Clear();
        ui.pages->setCurrentIndex(0);
    }
    UpdateTitle();
}

void TKartForm::UpdateEditButtons() {
    const bool editing = m_patients->IsEditing() || ui.visits->visits().IsEditing();
    ui.saveButton->setEnabled(editing);
    ui.cancelButton->setEnabled(editing);
}

void TKartForm::PatientEditEnded(bool posted) {
    // Only a post tells other workstations; after a cancel there is nothing new to show them.
    if (posted) m_ctx.network->SendNotification(kCardRefresh);
    // A refresh that arrived during the edit runs now, outside the row set's own signal.
    if (m_refreshPending) QTimer::singleShot(0, this, &TKartForm::CardRefreshTick);
}

void TKartForm::CardRefreshTick() {
    // The flag is cleared first, so a tick that meets an edit sets it again; any number of
    // refreshes during one edit collapse into a single pending one.
    m_refreshPending = false;
    if (!m_patients->IsOpen()) return;
    // Neither the card nor the visit in edit is interrupted; the refresh waits for its end.
    if (m_patients->IsEditing() || ui.visits->visits().IsEditing()) {
        m_refreshPending = true;
        return;
    }
    Guarded([this] { m_patients->Requery(); });
    UpdateEnabled();
    PatientChanged();
}

void TKartForm::PatientChanged() {
    ui.card->ShowPatient();
    // Visits are loaded only while their tab is shown; otherwise PageChosen loads them when that
    // tab is chosen.
    if (ui.pages->currentIndex() == 1) ui.visits->LoadVisits();
}

// ---- Showing, hiding, closing ----------------------------------------------------------------

void TKartForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Now that the window is visible, the selector's group is published.
    PublishGroup();
    ui.userPanel->setText(m_ctx.user.name);
    // The list is closed on the first show and after each close, and it is reopened with the
    // current user's SQL.
    if (!m_patients->IsOpen()) ReloadPatientList();
    UpdateEnabled();
    ui.visits->ApplyUser();
}

void TKartForm::hideEvent(QHideEvent* event) {
    if (m_ctx.windows.kartFormula) m_ctx.windows.kartFormula->hide();
    // Missing splitter sizes give 0 here.
    WriteLayoutSize(kListWidthKey, ui.split->sizes().value(0));
    Guarded([this] {
        // A pending card edit is posted on hide; a failure is reported by Guarded but the window
        // hides anyway.
        if (m_patients->IsEditing()) m_patients->Post();
    });
    QMainWindow::hideEvent(event);
    // Runs last, so the group published for the hidden window follows its new visibility.
    PublishGroup();
}

void TKartForm::closeEvent(QCloseEvent* event) {
    // What cannot be saved is not thrown away: the window stays open with the edit.
    if (!PostPendingEdits()) {
        event->ignore();
        return;
    }
    // The pid is remembered so that reopening the window returns to the same patient.
    if (HasPatient()) m_rememberedPid = CurrentPid();
    ui.visits->Clear();
    // Closing the row set makes showEvent read the list again, with the current user's SQL.
    m_patients->Close();
    UpdateEnabled();
    QMainWindow::closeEvent(event);
}

void TKartForm::ShowListMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Нова картка"), this, &TKartForm::NewPatient);
    menu.addSeparator();
    const bool any = HasPatient();
    QMenu* one = menu.addMenu(QStringLiteral("Передати пацієнта лікарю"));
    QMenu* all = menu.addMenu(QStringLiteral("Передати УСІХ пацієнтів лікарю"));
    if (any) {
        // The targets come from the logins and the current patient's uid; without a current
        // patient, both submenus stay empty and disabled.
        const QStringList targets = TransferTargets(m_ctx.logins, m_patients->Int(QStringLiteral("uid")));
        for (const QString& target : targets) {
            one->addAction(target, this, [this, target] { TransferCurrentPatient(target); });
            all->addAction(target, this, [this, target] { TransferAllPatients(target); });
        }
    }
    one->setEnabled(any && !one->isEmpty());
    // Transferring all patients also requires an administrator; TransferAllPatients checks this
    // again itself.
    all->setEnabled(any && !all->isEmpty() && m_ctx.user.IsAdministrator());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Видалити"), this, &TKartForm::DeleteCurrentPatient)->setEnabled(any);
    // The request position is in the viewport's coordinates, so it is mapped from the viewport.
    menu.exec(ui.PacList->viewport()->mapToGlobal(at));
}

// ---- Saving, registration, transfer and deletion ------------------------------------------------

bool TKartForm::PostPendingEdits() {
    // The visit is posted before the patient; a throw from the visit's post skips the patient's
    // post, and Guarded's result tells the caller whether both went through.
    return Guarded([this] {
        if (ui.visits->visits().IsEditing()) ui.visits->visits().Post();
        if (m_patients->IsEditing()) m_patients->Post();
    });
}

// ---- Printing ----------------------------------------------------------------------------------

void TKartForm::PrintCard() {
    if (!HasPatient() || !m_ctx.windows.report || !PostPendingEdits()) return;
    // The card is printed from the saved data, with the card tab brought to the front.
    ui.pages->setCurrentIndex(0);
    PreviewReport(m_ctx, [&](ReportSet& reports) { reports.PrintCard(CurrentPid()); });
}

void TKartForm::PrintCardSheet() {
    if (!HasPatient() || !m_ctx.windows.report || !PostPendingEdits()) return;
    // Moving to the visit tab runs PageChosen, which loads the visits that the printout and
    // PrintHistory's state snapshot read.
    if (ui.pages->currentIndex() == 0) ui.pages->setCurrentIndex(1);
    PreviewReport(m_ctx, [&](ReportSet& reports) { reports.PrintCardSheet(CurrentPid(), QDate::currentDate()); });
}

void TKartForm::PrintHistory() {
    if (!HasPatient() || !m_ctx.windows.history || !PostPendingEdits()) return;
    if (ui.pages->currentIndex() == 0) ui.pages->setCurrentIndex(1);
    RowSet& visits = ui.visits->visits();
    THistoryForm::VisitState state;
    state.listOpen = visits.IsOpen();
    state.count = visits.IsOpen() ? visits.Count() : 0;
    state.currentDay = visits.HasCurrent() ? visits.Date(QStringLiteral("vdate")) : QDate();
    // currentIsFirst is true when the visit cursor is on the first row.
    state.currentIsFirst = visits.Position() == 0;
    m_ctx.windows.history->PrintFor(CurrentPid(), state);
}

void TKartForm::SaveChanges() {
    PostPendingEdits();
    // The card is shown again whether or not the save succeeded, so it shows whatever the row set
    // now holds.
    PatientChanged();
}

void TKartForm::CancelChanges() {
    // The visit edit is cancelled before the patient edit, in the same order as saving.
    if (ui.visits->visits().IsEditing()) ui.visits->visits().Cancel();
    if (m_patients->IsEditing()) m_patients->Cancel();
    PatientChanged();
}

void TKartForm::NewPatient() {
    Windows& w = m_ctx.windows;
    // The formula window is hidden first, before any dialog of this action opens.
    if (w.kartFormula) w.kartFormula->hide();
    if (!PostPendingEdits()) return;
    if (!w.addUser) return;
    // An empty optional means the name dialog was cancelled.
    const std::optional<QString> typed = w.addUser->Ask();
    if (!typed) return;

    const int item = ui.groupSelector->currentIndex();
    // Computed as in PublishGroup: with the window hidden the new card gets group 0.
    const int arch = isVisible() && item >= 0 && item < m_groups.size() ? m_groups[item].arch : 0;
    std::optional<int> pid;
    Guarded([&] {
        // The doctor-choice callback returns nothing when there is no doctor window or the user
        // cancels it.
        pid = AddPatient(m_ctx.db, *typed, m_ctx.user, arch, [&w]() -> std::optional<int> {
            if (!w.docSel) return std::nullopt;
            const TDocSelForm::Choice choice = w.docSel->Choose();
            return choice.chosen ? std::optional<int>(choice.number) : std::nullopt;
        });
    });
    // pid stays empty both when AddPatient gives none and when it throws inside Guarded.
    if (!pid) {
        ShowWarning(QStringLiteral("Пацієнт НЕ був доданий !"));
        return;
    }
    m_rememberedPid = *pid;
    ReloadPatientList();
    // The explicit Locate after the reload puts the cursor on the new card.
    m_patients->Locate(QStringLiteral("pid"), *pid);
    m_ctx.network->SendNotification(kCardRefresh);
}

void TKartForm::DeleteCurrentPatient() {
    if (!HasPatient()) return;
    const QString patient = m_patients->Text(QStringLiteral("pname"));
    if (!AskYesNoWarning("Ви дійсно бажаєте видалити усі дані про пацієнта \"" + patient + "\" ?")) return;
    // Open edits are cancelled, not saved, because the patient's data is about to go; the visit
    // page is cleared before the patient's data is deleted, and the list row is removed last.
    Guarded([this] {
        if (ui.visits->visits().IsEditing()) ui.visits->visits().Cancel();
        if (m_patients->IsEditing()) m_patients->Cancel();
        ui.visits->Clear();
        DeletePatientData(m_ctx.db, CurrentPid());
        m_patients->Delete();
    });
    // Forgetting the pid keeps a later reload from looking for the deleted card.
    m_rememberedPid.reset();
    UpdateEnabled();
    PatientChanged();
    m_ctx.network->SendNotification(kCardRefresh);
    // Appointment views are told as well as card views.
    m_ctx.network->SendNotification(kAppointmentRefresh);
}

void TKartForm::TransferCurrentPatient(const QString& doctorName) {
    if (!PostPendingEdits()) return;
    Guarded([&] {
        // The check runs inside Guarded after the pending edits are posted; the list is read again
        // afterwards even when the transfer fails.
        if (!HasPatient()) {
            ShowWarning(QStringLiteral("Не можу перемістити пацієнта !"));
            return;
        }
        TransferPatient(m_ctx.db, CurrentPid(), doctorName);
    });
    ReloadPatientList();
}

void TKartForm::TransferAllPatients(const QString& doctorName) {
    if (!m_ctx.user.IsAdministrator() || !PostPendingEdits()) return;
    Guarded([&] {
        if (!HasPatient()) {
            ShowWarning(QStringLiteral("Не можу перемістити пацієнта !"));
            return;
        }
        // Moves every patient of the current patient's uid, not only those shown under the current
        // filter.
        orvex::TransferAllPatients(m_ctx.db, m_patients->Int(QStringLiteral("uid")), doctorName);
    });
    ReloadPatientList();
}

void TKartForm::ShowFormula() {
    TKartFormulaForm* formula = m_ctx.windows.kartFormula.get();
    // Without a current patient or a formula window, nothing is shown.
    if (!HasPatient() || !formula) return;
    formula->ShowPatient();
    formula->show();
    formula->raise();
}

// ---- Appointments, reminders and search ----------------------------------------------------------

void TKartForm::AppointPatient() {
    if (!HasPatient() || !m_ctx.windows.week) return;
    // A down link refuses the booking before any pending edit is saved.
    if (RefuseWhileLinkDown(m_ctx)) return;
    if (!PostPendingEdits()) return;
    // The week of the day the main window shows, as the day grid's own bookings do.
    const QDate day = m_ctx.shell ? m_ctx.shell->ChosenDay() : QDate();
    m_ctx.windows.week->OpenForBooking(m_patients->Text(QStringLiteral("pname")),
                                       day.isValid() ? day : QDate::currentDate());
}

void TKartForm::ShowAppointments() {
    if (m_ctx.windows.napr) m_ctx.windows.napr->Open();
}

void TKartForm::AddReminder() {
    if (!HasPatient() || !m_ctx.windows.newNagad) return;
    const QString name = m_patients->Text(QStringLiteral("pname"));
    // The reminder form starts at today's date with the current patient's name and pid.
    m_ctx.windows.newNagad->Ask(QDate::currentDate(), name, CurrentPid());
}

void TKartForm::SearchPatients() {
    if (m_ctx.windows.find) m_ctx.windows.find->Find(TFindForm::CardMode);
}

void TKartForm::ShowGroupsManager() {
    if (!m_ctx.windows.arch || !PostPendingEdits()) return;
    // The formula and plan windows are put away before the groups manager opens at the selected
    // group's index.
    if (m_ctx.windows.kartFormula) m_ctx.windows.kartFormula->hide();
    if (m_ctx.windows.plan) m_ctx.windows.plan->close();
    m_ctx.windows.arch->Open(ui.groupSelector->currentIndex());
}

}  // namespace orvex
