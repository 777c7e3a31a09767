/*
 * A settings dialog for the practice's printed identity, chair count, card counter, this
 * workstation's backups, idle lock and network option, and a database move between the file and
 * the server. The constructor only builds the widgets; each showing refreshes the database label
 * and the move target and reloads every field through Load, so edits made elsewhere since the last
 * showing appear. Save writes the workstation options, the idle lock and the practice settings,
 * then the card counter, all inside Guarded, and the "Зберегти" button closes the dialog only when
 * Save returns true. MoveDatabase picks the direction from the engine in use, disables the form
 * for the copy, and re-enables it on any way out of the copy's scope.
 */
#include "app/TMainOptionsForm.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/TConnectForm.h"
#include "app/Windows.h"
#include "core/Context.h"
#include "core/IdleClock.h"
#include "core/Paths.h"
#include "core/PracticeSettings.h"
#include "core/Prompt.h"
#include "core/Role.h"
#include "core/ServerSettings.h"
#include "recovery/PracticeMove.h"
#include "widgets/SettingField.h"

namespace orvex {
namespace {

// Keeps a stored count inside the 1..999 range that the chair and backup spin boxes use, e.g. 0
// becomes 1 and 1500 becomes 999.
int Clamp(int value) {
    return std::clamp(value, 1, 999);
}

}  // namespace

TMainOptionsForm::TMainOptionsForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Базові налаштування"));
    auto* v = new QVBoxLayout(this);

    auto* practice = new QGroupBox(QStringLiteral("Заклад"), this);
    auto* form = new QFormLayout(practice);
    ui.zaklad = new QLineEdit(practice);
    ui.director = new QLineEdit(practice);
    ui.zkpo = new QLineEdit(practice);
    ui.edrpou = new QLineEdit(practice);
    form->addRow(QStringLiteral("Назва закладу:"), ui.zaklad);
    form->addRow(QStringLiteral("Керівник:"), ui.director);
    form->addRow(QStringLiteral("Код закладу за ЗКПО"), ui.zkpo);
    form->addRow(QStringLiteral("Код закладу за ЄДРПОУ"), ui.edrpou);
    ui.formulaType = new QComboBox(practice);
    ui.formulaType->addItems({QStringLiteral("Стандартна форма (напир: |_2; |`3)"),
                              QStringLiteral("Європейські позначення (напр: 22; 33)")});
    form->addRow(QStringLiteral("Вид зубної формули"), ui.formulaType);
    ui.workPlaces = new QSpinBox(practice);
    ui.workPlaces->setRange(1, 999);
    form->addRow(QStringLiteral("Кількість робочих місць (установок)"), ui.workPlaces);
    auto* numberRow = new QHBoxLayout;
    ui.cardNumber = new QLineEdit(practice);
    // Any stored counter must be shown and kept: the whole positive range of the column.
    ui.cardNumber->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), ui.cardNumber));
    auto* autoDetect = new QPushButton(QStringLiteral("Автовизначення"), practice);
    connect(autoDetect, &QPushButton::clicked, this, &TMainOptionsForm::AutoDetect);
    numberRow->addWidget(ui.cardNumber, 1);
    numberRow->addWidget(autoDetect);
    form->addRow(QStringLiteral("Почати номерацію мед. карт з номера:"), numberRow);
    v->addWidget(practice);
    ui.database = new QLabel(this);
    ui.database->setWordWrap(true);
    v->addWidget(ui.database);

    auto* backups = new QGroupBox(QStringLiteral("Резрвне копіювання"), this);
    auto* backupForm = new QFormLayout(backups);
    ui.backupCount = new QSpinBox(backups);
    ui.backupCount->setRange(1, 999);
    backupForm->addRow(QStringLiteral("Максимальна к-ть архівів:"), ui.backupCount);
    auto* pathRow = new QHBoxLayout;
    ui.backupPath = new QLineEdit(backups);
    // The five free-text fields whose values are written to settings files get
    // RefuseUnstorableLetters; cardNumber is restricted by its validator instead, and movePassword
    // is never written by Save.
    for (QLineEdit* edit : {ui.zaklad, ui.director, ui.zkpo, ui.edrpou, ui.backupPath}) RefuseUnstorableLetters(edit);
    auto* folder = new QToolButton(backups);
    folder->setText(QStringLiteral("..."));
    connect(folder, &QToolButton::clicked, this, &TMainOptionsForm::ChooseBackupFolder);
    pathRow->addWidget(ui.backupPath, 1);
    pathRow->addWidget(folder);
    backupForm->addRow(QStringLiteral("Куди зберігати архіви:"), pathRow);
    v->addWidget(backups);

    auto* privacy = new QGroupBox(QStringLiteral("Захист даних"), this);
    auto* privacyForm = new QFormLayout(privacy);
    ui.idleLock = new QSpinBox(privacy);
    // Range 0..1440 minutes, a whole day; the special value text replaces the minimum, so 0 reads
    // "ніколи" rather than "0 хв".
    ui.idleLock->setRange(0, 24 * 60);
    ui.idleLock->setSuffix(QStringLiteral(" хв"));
    ui.idleLock->setSpecialValueText(QStringLiteral("ніколи"));
    privacyForm->addRow(QStringLiteral("Блокувати після бездіяльності:"), ui.idleLock);
    v->addWidget(privacy);

    ui.netOpt = new QCheckBox(QStringLiteral("Використовувати налаштування сервера"), this);
    v->addWidget(ui.netOpt);

    auto* moving = new QGroupBox(QStringLiteral("Перенесення бази даних"), this);
    auto* moveLayout = new QVBoxLayout(moving);
    ui.moveTarget = new QLabel(moving);
    ui.moveTarget->setWordWrap(true);
    moveLayout->addWidget(ui.moveTarget);
    auto* passwordRow = new QHBoxLayout;
    ui.movePassword = new QLineEdit(moving);
    ui.movePassword->setEchoMode(QLineEdit::Password);
    m_passwordLabel = new QLabel(QStringLiteral("Пароль сервера:"), moving);
    passwordRow->addWidget(m_passwordLabel);
    passwordRow->addWidget(ui.movePassword, 1);
    moveLayout->addLayout(passwordRow);
    auto* progressRow = new QHBoxLayout;
    ui.moveProgress = new QProgressBar(moving);
    ui.moveProgress->setRange(0, 100);
    ui.moveProgress->setValue(0);
    ui.move = new QPushButton(QStringLiteral("Перенести"), moving);
    connect(ui.move, &QPushButton::clicked, this, &TMainOptionsForm::MoveDatabase);
    progressRow->addWidget(ui.moveProgress, 1);
    progressRow->addWidget(ui.move);
    moveLayout->addLayout(progressRow);
    ui.moveStep = new QLabel(moving);
    moveLayout->addWidget(ui.moveStep);
    v->addWidget(moving);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Зберегти"), this);
    auto* cancel = new QPushButton(QStringLiteral("Відмінити"), this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    // Everything the user could act through during a move, including "Зберегти" and "Відмінити";
    // the progress bar and the step label are left out because the move's callback keeps updating
    // them.
    m_idleWhileMoving = {practice, backups, privacy, ui.netOpt, ui.movePassword, ui.move, save, cancel};
    // Width fixed at 560, height taken from the layout's own hint.
    resize(560, sizeHint().height());
}

void TMainOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base showEvent on every showing, so the engine, the move target and the
    // fields match the current connection and files each time.
    ui.database->setText(DatabaseDescription(m_ctx.db));
    ShowMoveTarget();
    Load();
}

void TMainOptionsForm::ShowMoveTarget() {
    // The move always goes to the other engine: from an SQLite file to the server, otherwise from
    // the server back to the local file.
    const bool toServer = m_ctx.db.engine() == Engine::SQLite;
    if (toServer) {
        const ServerSettings server = ReadServerSettings();
        ui.moveTarget->setText(
            server.Complete()
                ? QStringLiteral("Перенести базу даних із файлу на сервер PostgreSQL: %1:%2/%3")
                      .arg(server.host)
                      .arg(server.port)
                      .arg(server.database)
                : QStringLiteral("Перенести базу даних із файлу на сервер PostgreSQL: сервер не вказано (вікно з`єднання)."));
    } else {
        ui.moveTarget->setText(QStringLiteral("Перенести базу даних із сервера у файл %1")
                                   .arg(QDir::toNativeSeparators(LocalDatabasePath())));
    }
    // On the server the session's own connection is used.
    ui.movePassword->setVisible(toServer);
    m_passwordLabel->setVisible(toServer);
    // Only an administrator can start a move; the rest of the group stays visible to everyone.
    ui.move->setEnabled(m_ctx.user.IsAdministrator());
    // Clears what a previous move left in the bar and the step label.
    ui.moveProgress->setValue(0);
    ui.moveStep->clear();
}

bool TMainOptionsForm::MoveDatabase() {
    recovery::PracticeMove move;
    move.administrator = m_ctx.user.IsAdministrator();
    move.toServer = m_ctx.db.engine() == Engine::SQLite;
    // To the server: the source is the open database's file, and the connection string is built
    // only when the stored server settings are complete, with the password typed here; otherwise
    // conninfo stays empty.
    if (move.toServer) {
        move.databaseFile = m_ctx.db.FileName();
        const ServerSettings server = ReadServerSettings();
        if (server.Complete()) move.conninfo = ServerConnInfo(server, ui.movePassword->text());
    } else {
        // From the server: the target is the local database path, and the connection string comes
        // from the connect window when it exists and gives one, else from complete stored server
        // settings without a typed password.
        move.databaseFile = LocalDatabasePath();
        move.conninfo = m_ctx.windows.connect ? m_ctx.windows.connect->ConnInfo() : QString();
        if (move.conninfo.isEmpty() && ReadServerSettings().Complete()) move.conninfo = ServerConnInfo(ReadServerSettings());
    }

    ui.moveProgress->setValue(0);
    ui.moveStep->clear();
    for (QWidget* w : m_idleWhileMoving) w->setEnabled(false);
    // Restores the form when the block below ends, including by an exception out of MovePractice;
    // the loop enables "Перенести" unconditionally, so its administrator-only rule is applied
    // again afterwards.
    struct Enabler {
        TMainOptionsForm* form;
        ~Enabler() {
            for (QWidget* w : form->m_idleWhileMoving) w->setEnabled(true);
            form->ui.move->setEnabled(form->m_ctx.user.IsAdministrator());
        }
    };
    recovery::MoveResult result;
    {
        // The inner block ends before the message box, so the form is enabled again when the
        // result is shown.
        const Enabler enabler{this};
        result = recovery::MovePractice(move, [this](const QString& table, qint64 rows, int done, int total) {
            // The step text changes only once at least one table is done, e.g. done 3 of 12 shows
            // "[3/12] " and the progress line for that table.
            ui.moveProgress->setValue(recovery::MovePercent(done, total));
            if (done > 0)
                ui.moveStep->setText(QStringLiteral("[%1/%2] ").arg(done).arg(total) +
                                     recovery::MoveProgressLine(table, rows));
            // Lets the bar and label repaint during the copy while keeping clicks and keys out of
            // the form.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    if (result.ok)
        ShowInfo(result.message);
    else
        ShowWarning(result.message);
    return result.ok;
}

void TMainOptionsForm::Load() {
    // NETOPT can be changed only on a client workstation; on other roles the box still shows the
    // stored value.
    ui.netOpt->setEnabled(WorkstationRole() == Role::Client);

    const PracticeSettings practice = PracticeSettings::Read();
    const int type = practice.formulaType;
    // A stored kind outside the combo's items leaves it with no selection (-1); e.g. 2 with the
    // two items here gives -1.
    ui.formulaType->setCurrentIndex(type >= 0 && type < ui.formulaType->count() ? type : -1);
    ui.workPlaces->setValue(Clamp(practice.maxWorkPlaces));
    ui.director->setText(practice.director);
    ui.zaklad->setText(practice.zaklad);
    ui.zkpo->setText(practice.zkpo);
    ui.edrpou->setText(practice.edrpou);

    const WorkstationOptions station = WorkstationOptions::Read();
    ui.backupPath->setText(station.backupPath);
    ui.backupCount->setValue(Clamp(station.backupCount));
    ui.netOpt->setChecked(station.netOpt);
    ui.idleLock->setValue(IdleLockMinutes());

    // Read inside Guarded so a database error does not stop the dialog from showing; with no
    // stored counter the field is left empty.
    Guarded([this] {
        const std::optional<qlonglong> counter = CardCounter(m_ctx.db);
        ui.cardNumber->setText(counter ? QString::number(*counter) : QString());
    });
}

void TMainOptionsForm::AutoDetect() {
    // Only fills the field; the counter is written to the database by Save.
    Guarded([this] { ui.cardNumber->setText(QString::number(NextFreeCardNumber(m_ctx.db))); });
}

void TMainOptionsForm::ChooseBackupFolder() {
    const QString folder = ChooseFolder(QStringLiteral("Виберіть папку"), ui.backupPath->text());
    // An empty answer from ChooseFolder, as when the chooser is cancelled, keeps the path already
    // typed.
    if (!folder.isEmpty()) ui.backupPath->setText(folder);
}

bool TMainOptionsForm::Save() {
    return Guarded([this] {
        // Written first, because the folder InitPaths picks below depends on the NETOPT stored
        // here.
        WorkstationOptions{.backupPath = ui.backupPath->text(),
                           .backupCount = ui.backupCount->value(),
                           .netOpt = ui.netOpt->isChecked()}
            .Write();
        SetIdleLockMinutes(ui.idleLock->value());
        // The configuration folder in use, and with it the practice's file, follows NETOPT.
        InitPaths();

        // Written after InitPaths so the practice's file lands in the folder the new NETOPT
        // selects.
        PracticeSettings{.formulaType = ui.formulaType->currentIndex(),
                         .maxWorkPlaces = ui.workPlaces->value(),
                         .director = ui.director->text(),
                         .zaklad = ui.zaklad->text(),
                         .zkpo = ui.zkpo->text(),
                         .edrpou = ui.edrpou->text()}
            .Write();

        bool numeric = false;
        const qlonglong number = ui.cardNumber->text().toLongLong(&numeric);
        // An empty or non-numeric field leaves the stored counter untouched, e.g. "" gives numeric
        // false and nothing is written.
        if (numeric) SetCardCounter(m_ctx.db, number);
        // The form 20 window takes the head's and institution's names from here once it exists.
    });
}

}  // namespace orvex
