/*
 * Manages the users table through one RowSet over the users query, which writes back to "users" by
 * "uid". A one-column table view shows it through RowSetModel, and the birth date, notes and six
 * rights boxes are bound to columns of the current row. The hidden room selector maps each row's
 * rid through m_roomIds, which is filled on every showing. Adding, deleting and renaming set
 * m_stale, and done() posts any open edit, rebuilds the shared login list when m_stale is set, and
 * closes the row set. Renaming makes the table editable until the changes are saved or cancelled.
 */
#include "users/TUserCfgForm.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Lang.h"
#include "core/Prompt.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "users/Accounts.h"
#include "users/Digest.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"

namespace orvex {

TUserCfgForm::TUserCfgForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Користувачі системи"));
    m_rows = new RowSet(ctx.db, this);
    m_rows->SetSql(UsersByNameSql());
    m_rows->SetUpdateTable(QStringLiteral("users"), QStringLiteral("uid"));
    m_model = new RowSetModel(*m_rows, {{QStringLiteral("uname"), QStringLiteral("Ім`я користувача")}}, this);

    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    list = new QTableView(this);
    list->setModel(m_model);
    m_model->Follow(list->selectionModel());
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setMinimumWidth(220);
    left->addWidget(list, 1);
    auto* add = new QPushButton(QStringLiteral("Додати користувача"), this);
    deleteButton = new QPushButton(QStringLiteral("Видалити користувача"), this);
    passwordButton = new QPushButton(QStringLiteral("Змінити пароль"), this);
    auto* rename = new QPushButton(QStringLiteral("Перейменувати"), this);
    for (QPushButton* b : {add, deleteButton, passwordButton, rename}) left->addWidget(b);
    h->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    birth = new DateField(this);
    form->addRow(QStringLiteral("Дата народження:"), birth);
    // The room is stored with the user, but this window does not offer it.
    room = new QComboBox(this);
    form->addRow(QStringLiteral("Кімната (кабінет):"), room);
    form->setRowVisible(room, false);
    right->addLayout(form);
    right->addWidget(new QLabel(QStringLiteral("Додаткова інформація:"), this));
    info = new QPlainTextEdit(this);
    info->setMaximumHeight(90);
    right->addWidget(info);

    auto* rights = new QGroupBox(QStringLiteral("Права користувача"), this);
    auto* grid = new QGridLayout(rights);
    allreg = new QCheckBox(QStringLiteral("Реєстрація назначень для"), rights);
    // The caption's second half follows the box directly, as one sentence.
    auto* allregRow = new QHBoxLayout;
    allregRow->setSpacing(4);
    allregRow->addWidget(allreg);
    allregRow->addWidget(new QLabel(QStringLiteral("усіх лікарів."), rights));
    allregRow->addStretch(1);
    grid->addLayout(allregRow, 0, 0, 1, 2);
    ctrlviz = new QCheckBox(QStringLiteral("Зміна налаштувань"), rights);
    rep = new QCheckBox(QStringLiteral("Перегляд звітності"), rights);
    medit = new QCheckBox(QStringLiteral("Дозволити змінювати меню"), rights);
    vedit = new QCheckBox(QStringLiteral("Редагування історії хвороби"), rights);
    pvis = new QCheckBox(QStringLiteral("Показувати фін. інформацію"), rights);
    int row = 1;
    for (QCheckBox* box : {ctrlviz, rep, medit, vedit, pvis}) grid->addWidget(box, row++, 0, 1, 2);
    right->addWidget(rights);

    auto* post = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Зберегти зміни"), this);
    auto* cancel = new QPushButton(QStringLiteral("Відмінити зміни"), this);
    post->addWidget(save);
    post->addWidget(cancel);
    right->addLayout(post);
    right->addStretch(1);
    auto* exit = new QPushButton(QStringLiteral("Вихід"), this);
    right->addWidget(exit, 0, Qt::AlignRight);
    h->addLayout(right, 1);

    // The bindings are parented to the dialog and are not kept, so they live exactly as long as it
    // does.
    new FieldBinding(*m_rows, QStringLiteral("birth"), birth, this);
    new FieldBinding(*m_rows, QStringLiteral("info"), info, this);
    const QList<QPair<const char*, QCheckBox*>> boxes = {{"allreg", allreg}, {"ctrlviz", ctrlviz},
                                                         {"rep", rep},       {"medit", medit},
                                                         {"vedit", vedit},   {"pvis", pvis}};
    for (const auto& [column, box] : boxes) new FieldBinding(*m_rows, QString::fromLatin1(column), box, this);

    connect(add, &QPushButton::clicked, this, &TUserCfgForm::AddUser);
    connect(deleteButton, &QPushButton::clicked, this, &TUserCfgForm::DeleteUser);
    connect(passwordButton, &QPushButton::clicked, this, &TUserCfgForm::ChangePassword);
    connect(rename, &QPushButton::clicked, this, &TUserCfgForm::Rename);
    connect(save, &QPushButton::clicked, this, &TUserCfgForm::PostChanges);
    connect(cancel, &QPushButton::clicked, this, &TUserCfgForm::CancelChanges);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(room, &QComboBox::activated, this, &TUserCfgForm::RoomChosen);
    connect(m_rows, &RowSet::currentChanged, this, &TUserCfgForm::ShowRoom);
    // A rename to another user's name (in any letters) or to nothing is refused as "Додати
    // користувача" refuses it, without a word: the user keeps the name he had. Two users of one name
    // could not both log in.
    connect(m_rows, &RowSet::editStarted, this,
            [this] { m_nameAtEdit = m_rows->Text(QStringLiteral("uname")); });
    // Only an edit is checked. An inserted row's name was already checked by AddUser, and a name
    // equal to the one captured at editStarted passes untouched. The uid is passed so the row's
    // own stored name does not count as taken. Example: "Ivan" renamed to "  " or to another uid's
    // name is put back to "Ivan".
    m_rows->AddPostCheck([this](RowSet& rows) {
        if (rows.state() != RowSet::State::Edit) return;
        const QString name = rows.Text(QStringLiteral("uname"));
        if (name == m_nameAtEdit) return;
        if (name.trimmed().isEmpty() || !UserNameFree(m_ctx.db, name, rows.Int(QStringLiteral("uid"))))
            rows.SetValue(QStringLiteral("uname"), m_nameAtEdit);
    });
    resize(700, 460);
}

TUserCfgForm::~TUserCfgForm() = default;

void TUserCfgForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts clean, because done() has already handled the changes of the previous
    // one.
    m_stale = false;
    Guarded([this] {
        room->clear();
        // Item 0 "Усі кабінети" gets id 0, so each item index equals its index in m_roomIds. For
        // example, rooms A (rid 7) and B (rid 3) give the items [all, A, B] and the ids [0, 7, 3].
        m_roomIds = {0};
        room->addItem(QStringLiteral("Усі кабінети"));
        for (const Room& r : RoomsByName(m_ctx.db)) {
            room->addItem(r.name);
            m_roomIds.append(r.rid);
        }
        m_rows->Open();
    });
    UpdateButtons();
    ShowRoom();
}

void TUserCfgForm::UpdateButtons() {
    // Delete and password change need a current row. Add and rename stay enabled, and Rename
    // checks for a row itself.
    const bool any = m_rows->IsOpen() && !m_rows->IsEmpty();
    deleteButton->setEnabled(any);
    passwordButton->setEnabled(any);
}

void TUserCfgForm::ShowRoom() {
    if (!m_rows->IsOpen() || m_rows->IsEmpty()) {
        room->setCurrentIndex(-1);
        return;
    }
    // A NULL rid means every room, which is item 0.
    if (m_rows->IsNull(QStringLiteral("rid"))) {
        room->setCurrentIndex(0);
        return;
    }
    const int at = int(m_roomIds.indexOf(m_rows->Int(QStringLiteral("rid"))));
    // Only indices above 0 count, so a stored rid of 0 (which would match the placeholder) or an
    // unknown rid shows no item. With ids [0, 7, 3], rid 3 selects item 2 and rid 9 shows none.
    room->setCurrentIndex(at > 0 ? at : -1);
}

void TUserCfgForm::RoomChosen(int index) {
    if (!m_rows->IsOpen() || m_rows->IsEmpty() || index < 0) return;
    Guarded([&] {
        // If the row cannot enter edit, nothing is set. Item 0 stores NULL and any other item
        // stores its rid; the change waits for "Зберегти зміни" or closing.
        if (!m_rows->Edit()) return;
        m_rows->SetValue(QStringLiteral("rid"), index == 0 ? QVariant() : QVariant(m_roomIds[index]));
    });
}

void TUserCfgForm::AddUser() {
    const auto name = InputText(QStringLiteral("Новий користувач"), QStringLiteral("Ім`я користувача:"));
    // A cancelled prompt or a blank name adds nothing.
    if (!name || name->trimmed().isEmpty()) return;
    Guarded([&] {
        // A taken name is refused silently, the same way the post check treats a rename.
        if (!UserNameFree(m_ctx.db, *name)) return;
        // A pending edit is posted before Append moves to a new row.
        if (m_rows->IsEditing()) m_rows->Post();
        m_rows->Append();
        for (const auto& [column, value] : NewUserValues(*name)) m_rows->SetValue(column, value);
        // The new row is in insert state until it is posted.
        m_stale = true;
    });
    UpdateButtons();
}

void TUserCfgForm::DeleteUser() {
    if (!m_rows->IsOpen() || m_rows->IsEmpty()) return;
    const QString name = m_rows->Text(QStringLiteral("uname"));
    if (!AskYesNo("Ви дійсно бажаєте видалити користувача " + name + " ?")) return;
    Guarded([this] {
        if (m_rows->state() == RowSet::State::Insert) {
            m_rows->Cancel();  // never written: nothing to delete in the database
        } else {
            // A user with patients is kept, and the return skips m_stale, so nothing has changed.
            if (UserHasPatients(m_ctx.db, m_rows->Int(QStringLiteral("uid")))) {
                ShowInfo(QStringLiteral(
                    "У користувача є пацієнти ! Спочатку передайте усіх пацієнтів іншому лікарю. Для цього, "
                    "увійдіть "
                    "до системи як адміністратор, клацніть правою кл. миші на список пацієнтів та виберіть "
                    "\"Передати УСІХ пацієнтів лікарю\"."));
                return;
            }
            // A pending edit is cancelled so the row is deleted as stored, without its unsaved
            // changes being posted first.
            if (m_rows->state() == RowSet::State::Edit) m_rows->Cancel();
            m_rows->Delete();
        }
        m_stale = true;
    });
    UpdateButtons();
    ShowRoom();
}

void TUserCfgForm::ChangePassword() {
    if (!m_rows->IsOpen() || m_rows->IsEmpty() || !m_ctx.windows.pass) return;
    const QString stored = m_rows->Text(QStringLiteral("upass"));
    // If an empty password matches the stored value, no password is set, and the old-password
    // field is disabled. The empty old password returned then passes the check below.
    const PasswordEntry entry = m_ctx.windows.pass->Ask(!PasswordMatches(QString(), stored));
    if (!entry.confirmed) return;
    if (!PasswordMatches(entry.oldPassword, stored)) {
        ShowWarning(Lang(QStringLiteral("Msg.WrongPass")));
        return;
    }
    Guarded([&] {
        if (!m_rows->Edit()) return;
        // The digest is stored instead of the text and posted at once, without waiting for
        // "Зберегти зміни". m_stale is not set here.
        m_rows->SetValue(QStringLiteral("upass"), StrongDigest(entry.newPassword));
        m_rows->Post();
    });
}

void TUserCfgForm::Rename() {
    if (!m_rows->IsOpen() || m_rows->IsEmpty()) return;
    bool editing = false;
    // If Guarded fails or the row refuses to enter edit, the table stays read-only.
    if (!Guarded([&] { editing = m_rows->Edit(); }) || !editing) return;
    m_stale = true;
    m_model->SetEditable(true);
    list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // With no current cell, the name cell of the row set's current position is edited.
    list->edit(list->currentIndex().isValid() ? list->currentIndex() : m_model->index(m_rows->Position(), 0));
}

void TUserCfgForm::EndRename() {
    m_model->SetEditable(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TUserCfgForm::PostChanges() {
    // An open name editor hands its text to the row before it is written: closing the editor alone
    // reverts it, which lost a new name typed just before the window was closed.
    const QModelIndex editing = list->currentIndex();
    if (QWidget* editor = editing.isValid() ? list->indexWidget(editing) : nullptr) {
        list->itemDelegate()->setModelData(editor, m_model, editing);
        list->closePersistentEditor(editing);
    }
    // Moving the focus to the list makes a date still being typed in the birth field finish
    // through its focus-out handling, so the date reaches the row before the post.
    list->setFocus();
    Guarded([this] {
        // Posting runs the post check, which may restore the old name.
        if (m_rows->IsEditing()) m_rows->Post();
    });
    EndRename();
    UpdateButtons();
}

void TUserCfgForm::CancelChanges() {
    // An insert or edit is dropped. The bound widgets then show the stored row again, and ShowRoom
    // resets the selector.
    if (m_rows->IsEditing()) m_rows->Cancel();
    EndRename();
    UpdateButtons();
    ShowRoom();
    list->setFocus();
}

void TUserCfgForm::done(int result) {
    // Both accept and reject end here, so leaving by "Вихід", Escape or the window's close button
    // still saves an open edit.
    PostChanges();
    // The shared login list follows the changes; the login window shows it afresh each time.
    if (m_stale) Guarded([this] { m_ctx.logins.Rebuild(m_ctx.db, Lang(QStringLiteral("Admin"))); });
    m_stale = false;
    // The row set is closed after the post, and showEvent opens it again.
    m_rows->Close();
    QDialog::done(result);
}

}  // namespace orvex
