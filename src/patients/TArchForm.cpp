/*
 * Group manager: two lists of the user's patients, each filtered client-side by the group chosen
 * in its selector, between which patients are moved one at a time or a whole group at once.
 * m_groups holds the selector items from GroupItems, item 0 being all patients and items 1 and 2
 * the fixed groups. Both RowSets run the same statement and differ only in their filter. Moves
 * send a card refresh notification and start a one-second timer for a second reread; group changes
 * rebuild the items and reopen both lists. The dialog also makes a full backup with a progress
 * panel, and on closing tells the card file that its list changed.
 */
#include "patients/TArchForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "app/TConnectForm.h"
#include "app/Windows.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/ServerLink.h"
#include "core/ServerSettings.h"
#include "core/Settings.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "core/FullBackup.h"
#include "patients/Groups.h"

namespace orvex {
namespace {

const QString kBackupFailed = QStringLiteral("Виникла помилка при створенні резервної копії усіх даних системи !");
const QString kBackupDone = QStringLiteral("Створення резервної копії усіх даних системи завершено !");

// The current row's pid, or an invalid QVariant when the list has no current row, so the caller
// knows not to relocate.
QVariant CurrentPid(RowSet& rows) {
    return rows.HasCurrent() ? QVariant(rows.Int(QStringLiteral("pid"))) : QVariant();
}

}  // namespace

TArchForm::TArchForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Менеджер груп"));
    setModal(true);
    resize(820, 600);

    // Both lists share ctx.db and are owned by the dialog.
    m_left = new RowSet(ctx.db, this);
    m_right = new RowSet(ctx.db, this);
    const QList<RowSetModel::Column> columns = {
        {QStringLiteral("pname"), QStringLiteral("Прізвище, Ім`я, По батькові")}};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* v = new QVBoxLayout(m_body);

    auto* lists = new QGridLayout;
    ui.leftGroup = new QComboBox(m_body);
    ui.rightGroup = new QComboBox(m_body);
    ui.leftList = MakeList(new RowSetModel(*m_left, columns, this));
    ui.rightList = MakeList(new RowSetModel(*m_right, columns, this));
    lists->addWidget(new QLabel(QStringLiteral("Група:"), m_body), 0, 0);
    lists->addWidget(ui.leftGroup, 1, 0);
    lists->addWidget(ui.leftList, 2, 0);
    lists->addWidget(new QLabel(QStringLiteral("Група:"), m_body), 0, 2);
    lists->addWidget(ui.rightGroup, 1, 2);
    lists->addWidget(ui.rightList, 2, 2);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    lists->setRowStretch(2, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    ui.toRight = new QPushButton(QStringLiteral(">>"), m_body);
    ui.toRight->setToolTip(QStringLiteral("Перенести до групи праворуч"));
    ui.toLeft = new QPushButton(QStringLiteral("<<"), m_body);
    ui.toLeft->setToolTip(QStringLiteral("Перенести до групи ліворуч"));
    ui.forAll = new QCheckBox(QStringLiteral("Для всіх"), m_body);
    ui.forAll->setToolTip(QStringLiteral("Застосувати операцію для всіх елементів"));
    middle->addWidget(ui.toRight);
    middle->addWidget(ui.toLeft);
    middle->addSpacing(8);
    middle->addWidget(ui.forAll);
    middle->addStretch(1);
    lists->addLayout(middle, 2, 1);
    v->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    ui.addGroup = new QPushButton(QStringLiteral("Додати групу"), m_body);
    ui.renameGroup = new QPushButton(QStringLiteral("Змінити назву групи"), m_body);
    ui.deleteGroup = new QPushButton(QStringLiteral("Видалити групу"), m_body);
    ui.backup = new QPushButton(QStringLiteral("Зробити копію\nкартотеки"), m_body);
    ui.backup->setToolTip(
        QStringLiteral("Копіювання усіх даних картотеки та архіву у будь-яке місце (диск чи папку)"));
    ui.refresh = new QPushButton(QStringLiteral("Оновити списки пацієнтів"), m_body);
    ui.exit = new QPushButton(QStringLiteral("Вихід"), m_body);
    for (QPushButton* b : {ui.addGroup, ui.renameGroup, ui.deleteGroup}) buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {ui.refresh, ui.backup, ui.exit}) buttons->addWidget(b);
    v->addLayout(buttons);

    // The progress of a full backup, over the disabled window.
    ui.progressPanel = new QFrame(this);
    ui.progressPanel->setFrameShape(QFrame::Panel);
    ui.progressPanel->setFrameShadow(QFrame::Raised);
    ui.progressPanel->setAutoFillBackground(true);
    auto* p = new QVBoxLayout(ui.progressPanel);
    auto* wait = new QLabel(QStringLiteral("Просимо зачекати"), ui.progressPanel);
    wait->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    wait->setAlignment(Qt::AlignCenter);
    auto* making = new QLabel(QStringLiteral("Створюється резервна копія усіх даних системи..."), ui.progressPanel);
    making->setAlignment(Qt::AlignCenter);
    ui.progress = new QProgressBar(ui.progressPanel);
    ui.progress->setRange(0, 100);
    p->addWidget(wait);
    p->addWidget(making);
    p->addWidget(ui.progress);
    ui.progressPanel->resize(420, 120);
    ui.progressPanel->hide();

    // Single shot: each move restarts it, so one reread of both lists follows a second after the
    // last move.
    SecondRefresh = new QTimer(this);
    SecondRefresh->setSingleShot(true);
    SecondRefresh->setInterval(1000);
    connect(SecondRefresh, &QTimer::timeout, this, &TArchForm::RefreshLists);

    connect(ui.leftGroup, &QComboBox::activated, this, &TArchForm::GroupChosen);
    connect(ui.rightGroup, &QComboBox::activated, this, &TArchForm::GroupChosen);
    connect(ui.toLeft, &QPushButton::clicked, this, &TArchForm::MoveToLeft);
    connect(ui.toRight, &QPushButton::clicked, this, &TArchForm::MoveToRight);
    connect(ui.addGroup, &QPushButton::clicked, this, &TArchForm::AddGroupClick);
    connect(ui.renameGroup, &QPushButton::clicked, this, &TArchForm::RenameGroupClick);
    connect(ui.deleteGroup, &QPushButton::clicked, this, &TArchForm::DeleteGroupClick);
    connect(ui.backup, &QPushButton::clicked, this, &TArchForm::FullBackupClick);
    connect(ui.refresh, &QPushButton::clicked, this, &TArchForm::RefreshLists);
    connect(ui.exit, &QPushButton::clicked, this, &QDialog::reject);
    // Refreshes from elsewhere are only applied while the dialog is shown.
    connect(&ctx.notifications, &Notifications::cardRefresh, this, [this] {
        if (isVisible()) RefreshLists();
    });
}

QTableView* TArchForm::MakeList(RowSetModel* model) {
    auto* list = new QTableView(m_body);
    list->setModel(model);
    model->Follow(list->selectionModel());
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void TArchForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the backup panel centred over the dialog as it is resized.
    ui.progressPanel->move((width() - ui.progressPanel->width()) / 2, (height() - ui.progressPanel->height()) / 2);
}

void TArchForm::FillSelectors(int left, int right) {
    for (QComboBox* box : {ui.leftGroup, ui.rightGroup}) {
        box->clear();
        for (const GroupItem& g : std::as_const(m_groups)) box->addItem(g.caption);
    }
    // The left selector falls back to item 1 when the given index is not an item; the right one
    // takes its index as given.
    ui.leftGroup->setCurrentIndex(left >= 0 && left < m_groups.size() ? left : 1);
    ui.rightGroup->setCurrentIndex(right);
}

void TArchForm::Open(int cardGroupIndex) {
    // When the group items cannot be read, the dialog is not shown at all.
    if (!Guarded([this] { m_groups = GroupItems(m_ctx.db); })) return;
    FillSelectors(cardGroupIndex, 2);
    ui.forAll->setChecked(false);
    bool network = false;
    // The refresh button is shown only when the NETWORK setting reads "1"; a failed read leaves it
    // hidden.
    Guarded([&] { network = ReadSetting(QStringLiteral("NETWORK")) == u"1"; });
    ui.refresh->setVisible(network);
    OpenLists();
    // The card's current patient is made current in the left list.
    m_left->Locate(QStringLiteral("pid"), m_ctx.patient.pid());
    exec();
}

// Both lists are closed and given the same statement before their filters are set and they are
// reopened.
void TArchForm::OpenLists() {
    Guarded([this] {
        for (RowSet* rows : {m_left, m_right}) {
            rows->Close();
            rows->SetSql(GroupListSql(m_ctx.user));
        }
        m_left->SetFilter(m_groups.value(ui.leftGroup->currentIndex()).filter);
        m_right->SetFilter(m_groups.value(ui.rightGroup->currentIndex()).filter);
        m_left->Open();
        m_right->Open();
    });
    // Sets the filters again and the buttons' enabled state for the selectors just filled.
    GroupChosen();
}

void TArchForm::GroupChosen() {
    Guarded([this] {
        if (m_left->IsOpen()) m_left->SetFilter(m_groups.value(ui.leftGroup->currentIndex()).filter);
        if (m_right->IsOpen()) m_right->SetFilter(m_groups.value(ui.rightGroup->currentIndex()).filter);
    });
    const int left = ui.leftGroup->currentIndex();
    const int right = ui.rightGroup->currentIndex();
    // Renaming and deleting work on the left group only, and only for user groups.
    ui.deleteGroup->setEnabled(IsUserGroup(left));
    ui.renameGroup->setEnabled(IsUserGroup(left));
    // Item 0 is never a target and a group never moves into itself: left 0 and right 2 enables
    // only >>, left 1 and right 2 enables both.
    ui.toLeft->setEnabled(left != 0 && left != right);
    ui.toRight->setEnabled(right != 0 && left != right);
    ui.forAll->setEnabled(left != right);
}

void TArchForm::MoveToLeft() {
    Move(true);
}

void TArchForm::MoveToRight() {
    Move(false);
}

void TArchForm::Move(bool intoLeft) {
    // Nothing is moved while the server link is down.
    if (RefuseWhileLinkDown(m_ctx)) return;
    RowSet& source = intoLeft ? *m_right : *m_left;
    RowSet& target = intoLeft ? *m_left : *m_right;
    const int targetItem = (intoLeft ? ui.leftGroup : ui.rightGroup)->currentIndex();
    const int sourceItem = (intoLeft ? ui.rightGroup : ui.leftGroup)->currentIndex();
    // The same rules as the buttons' enabled state, for whatever starts a move.
    if (targetItem == 0 || targetItem == sourceItem) return;
    const int t = GroupNumberOf(m_groups, targetItem);
    const int s = GroupNumberOf(m_groups, sourceItem);

    // An empty or closed source moves nothing, yet the notification and the timer below still run.
    if (source.IsOpen() && !source.IsEmpty()) {
        Guarded([&] {
            QVariant moved, neighbour;
            if (ui.forAll->isChecked()) {
                // The whole group s goes to t, and the check box is cleared so the next move is a
                // single one again.
                MoveGroup(m_ctx.db, s, t, m_ctx.user);
                ui.forAll->setChecked(false);
            } else {
                moved = source.Int(QStringLiteral("pid"));
                const int at = source.Position();
                if (source.Count() > 1) {
                    // The row to select afterwards: the next one, or the previous when the moved
                    // row is last (5 rows, at 4, gives 3); a single row leaves none.
                    const int other = at + 1 < source.Count() ? at + 1 : at - 1;
                    neighbour = source.ValueAt(other, source.ColumnIndex(QStringLiteral("pid")));
                }
                MovePatient(m_ctx.db, moved.toInt(), t);
            }
            // Both lists are reread before locating, so the moved patient is found in the target
            // and the neighbour stays selected in the source.
            source.Requery();
            target.Requery();
            if (moved.isValid()) target.Locate(QStringLiteral("pid"), moved);
            if (neighbour.isValid()) source.Locate(QStringLiteral("pid"), neighbour);
        });
    }
    m_ctx.network->SendNotification(kCardRefresh);
    SecondRefresh->start();
}

// Current pids are taken before the reread and located after it, so each list keeps its selection
// where the patient is still there.
void TArchForm::RefreshLists() {
    const QVariant left = CurrentPid(*m_left);
    const QVariant right = CurrentPid(*m_right);
    Guarded([&] {
        if (m_left->IsOpen()) m_left->Requery();
        if (m_right->IsOpen()) m_right->Requery();
        if (left.isValid()) m_left->Locate(QStringLiteral("pid"), left);
        if (right.isValid()) m_right->Locate(QStringLiteral("pid"), right);
    });
}

// The selectors return to items 1 and 2, since a renamed, added or deleted group can shift the
// items.
void TArchForm::RebuildGroups() {
    Q_EMIT m_ctx.notifications.groupsChanged();
    Guarded([this] { m_groups = GroupItems(m_ctx.db); });
    FillSelectors(1, 2);
    OpenLists();
}

void TArchForm::AddGroupClick() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    const std::optional<QString> name =
        InputText(QStringLiteral("Нова група"), QStringLiteral("Введіть назву нової групи:"), QString());
    // A cancelled or blank name adds nothing; the name is passed as typed, not trimmed.
    if (!name || name->trimmed().isEmpty()) return;
    if (Guarded([&] { AddGroup(m_ctx.db, *name); })) RebuildGroups();
}

void TArchForm::RenameGroupClick() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    const int item = ui.leftGroup->currentIndex();
    const QString current = ui.leftGroup->currentText();
    // The size check keeps m_groups[item] below inside the list.
    if (!IsUserGroup(item) || item >= m_groups.size()) {
        ShowWarning("Групу \"" + current + "\" не можна змінювати, оскільки вона є стандартною групою.");
        return;
    }
    const std::optional<QString> name =
        InputText(QStringLiteral("Зміниа назви групи"), QStringLiteral("Введіть нову назву групи:"), current);
    if (!name || name->trimmed().isEmpty()) return;
    // Checked against the items loaded when the dialog was filled.
    if (GroupNameTaken(m_groups, *name)) {
        ShowWarning(QStringLiteral("Група з такою назвою вже існує!"));
        return;
    }
    if (Guarded([&] { RenameGroup(m_ctx.db, m_groups[item].gid, *name); })) RebuildGroups();
}

void TArchForm::DeleteGroupClick() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    const int item = ui.leftGroup->currentIndex();
    const QString name = ui.leftGroup->currentText();
    if (!IsUserGroup(item) || item >= m_groups.size()) {
        ShowWarning("Групу \"" + name + "\" не можна видалити, оскільки вона є стандартною групою.");
        return;
    }
    const int gid = m_groups[item].gid;
    int patients = 0;
    // A failed count stops the deletion.
    if (!Guarded([&] { patients = GroupPatientCount(m_ctx.db, gid); })) return;
    if (patients > 0) {
        ShowWarning("Групу \"" + name +
                    "\" не можна видалити, оскільки до цієї групи належать пацієнти. Спочатку перенесіть "
                    "усіх пацієнтів до іншої групи, тоді спробуйте видалити групу ще раз.");
        return;
    }
    if (!AskYesNo("Ви дійсно бажаєте видалити групу \"" + name + "\" ?")) return;
    // The lists are closed before the group goes; RebuildGroups reopens them whether or not the
    // deletion succeeded.
    m_left->Close();
    m_right->Close();
    Guarded([&] { DeleteGroup(m_ctx.db, gid); });
    RebuildGroups();
}

void TArchForm::FullBackupClick() {
    const QString chosen = ChooseSaveFile(QStringLiteral("Зробити копію картотеки"), QString(),
                                          QStringLiteral("Архів картотеки (*.bkf)"));
    if (chosen.isEmpty()) return;
    // The body is disabled and the panel raised over it until PanelCloser restores both.
    m_body->setEnabled(false);
    ui.progress->setValue(0);
    ui.progressPanel->move((width() - ui.progressPanel->width()) / 2, (height() - ui.progressPanel->height()) / 2);
    ui.progressPanel->show();
    ui.progressPanel->raise();
    // Restores the dialog in its destructor, so the panel goes on success and when the backup
    // throws inside Guarded.
    struct PanelCloser {
        TArchForm* form;
        ~PanelCloser() {
            form->ui.progressPanel->hide();
            form->m_body->setEnabled(true);
        }
    };
    const bool made = Guarded(kBackupFailed, [&] {
        // The panel goes before any message, whichever way the backup ends.
        const PanelCloser closer{this};
        const auto progress = [this](int percent) {
            ui.progress->setValue(percent);
            // User input is excluded so the bar repaints without letting clicks reach the disabled
            // window.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // A PostgreSQL database is copied from the server; any other engine from the local
        // database file, the photo folder in both cases.
        if (m_ctx.db.engine() == Engine::PostgreSQL) {
            // The session's connection, with the password typed for it; else the settings' server.
            QString conninfo = m_ctx.windows.connect ? m_ctx.windows.connect->ConnInfo() : QString();
            if (conninfo.isEmpty()) conninfo = ServerConnInfo(ReadServerSettings());
            MakeServerFullBackup(chosen, conninfo, PhotoFolder(), progress);
        } else {
            MakeFullBackup(chosen, LocalDatabasePath(), PhotoFolder(), progress);
        }
    });
    if (made) ShowInfo(kBackupDone);
    // The lists are reread however the backup ended.
    RefreshLists();
}

// The timer is stopped first so a pending reread cannot run on closed lists.
void TArchForm::done(int result) {
    SecondRefresh->stop();
    m_left->Close();
    m_right->Close();
    QDialog::done(result);
    // The card file shows the moves.
    Q_EMIT m_ctx.notifications.patientListChanged();
}

}  // namespace orvex
