/*
 * Builds the recovery window and hands the chosen backup to RestoreDatabase. The constructor reads
 * the workstation's settings once. On a server workstation it adds the server's name, a list of
 * the backup folder's dumps and a password field, and uses the server file filters. The restore
 * button follows the file field's text. It is disabled on the first show, while the warning comes
 * up, and again after a successful restore. RestoreClick shows the result through RecoveryDialogs
 * as a warning or as information.
 */
#include "recovery/TRecoveryForm.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "recovery/RecoveryDialogs.h"
#include "recovery/Restore.h"
#include "recovery/ServerRestore.h"

namespace orvex::recovery {

// The first filter joins both patterns, so either kind of copy shows by default.
const QString TRecoveryForm::kFilters = QStringLiteral(
    "Резервні копії (*.bkp *.bkf);;Резервна копія (*.bkp);;Повна резервна копія (*.bkf)");
const QString TRecoveryForm::kServerFilters = QStringLiteral(
    "Копії бази даних сервера (*.dump *.bkf);;Копія бази даних сервера (*.dump);;Повна резервна копія (*.bkf)");

TRecoveryForm::TRecoveryForm(const QString& programFolder, RecoveryDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_folder(programFolder), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Відновлення бази даних Orvex"));
    resize(640, 180);
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvex-256.png")));

    // Read without a password: only used and description are needed here.
    const WorkstationServer server = ReadWorkstationServer(programFolder);
    m_onServer = server.used;
    // BACKUPPATH is consulted only on a server workstation; otherwise the program folder's bkp is
    // always used.
    m_backupFolder = m_onServer ? WorkstationBackupFolder(programFolder) : QDir(programFolder).filePath(QStringLiteral("bkp"));
    auto* intro = new QLabel(
        m_onServer ? QStringLiteral("Це робоче місце працює з базою даних на сервері PostgreSQL. Виберіть копію бази "
                                    "даних сервера (щоденну *.dump або повну *.bkf) і натисніть \"Відновити базу\". "
                                    "Пошкоджену базу даних буде збережено на сервері під новим іменем.")
                   : QStringLiteral("Виберіть резервну копію бази даних (щоденну *.bkp або повну *.bkf) і натисніть "
                                    "\"Відновити базу\". Пошкоджену базу буде збережено в каталозі data під іменем "
                                    "data.bas1, data.bas2, ..."));
    intro->setWordWrap(true);

    ui.file = new QLineEdit;
    ui.file->setReadOnly(true);
    ui.file->setMinimumWidth(420);
    ui.open = new QPushButton(QStringLiteral("Відкрити"));
    ui.restore = new QPushButton(QStringLiteral("Відновити базу"));
    ui.exit = new QPushButton(QStringLiteral("Вихід"));
    ui.restore->setEnabled(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Резервна копія:")));
    fileRow->addWidget(ui.file, 1);
    fileRow->addWidget(ui.open);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.restore);
    buttons->addWidget(ui.exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    // The server line, dump list and password field exist only on a server workstation; otherwise
    // they stay null, and RestoreClick checks the password field for that.
    if (m_onServer) {
        ui.server = new QLabel(QStringLiteral("Сервер PostgreSQL: %1").arg(
            server.description.isEmpty() ? QStringLiteral("не вказано") : server.description));
        ui.dumps = new QListWidget;
        // The list is filled once, when the window is built.
        ui.dumps->addItems(ServerDumps(m_backupFolder));
        ui.password = new QLineEdit;
        ui.password->setEchoMode(QLineEdit::Password);
        auto* passwordRow = new QHBoxLayout;
        passwordRow->addWidget(new QLabel(QStringLiteral("Пароль сервера:")));
        passwordRow->addWidget(ui.password, 1);
        layout->addWidget(ui.server);
        layout->addWidget(new QLabel(QStringLiteral("Копії бази даних сервера в %1:").arg(
            QDir::toNativeSeparators(m_backupFolder))));
        layout->addWidget(ui.dumps, 1);
        layout->addLayout(passwordRow);
        // Choosing a dump writes its absolute path into the file field, whose textChanged then
        // enables the restore button. An empty name is ignored.
        connect(ui.dumps, &QListWidget::currentTextChanged, this, [this](const QString& name) {
            if (!name.isEmpty())
                ui.file->setText(QDir::toNativeSeparators(QDir(m_backupFolder).absoluteFilePath(name)));
        });
        resize(640, 380);
    }
    layout->addLayout(fileRow);
    // The dump list takes the spare height on a server workstation; without it, the stretch keeps
    // the buttons at the bottom.
    if (!m_onServer) layout->addStretch(1);
    layout->addLayout(buttons);

    connect(ui.open, &QPushButton::clicked, this, &TRecoveryForm::OpenClick);
    connect(ui.restore, &QPushButton::clicked, this, &TRecoveryForm::RestoreClick);
    connect(ui.exit, &QPushButton::clicked, this, &QWidget::close);
    // An empty field disables the button.
    connect(ui.file, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.restore->setEnabled(!text.isEmpty()); });
}

void TRecoveryForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The warning comes only on the first show, not each later time the window is shown.
    if (m_warned) return;
    m_warned = true;
    ui.restore->setEnabled(false);
    // After the window is on screen, so the warning stands in front of it.
    QTimer::singleShot(0, this, [this] { m_dialogs.Info(this, kWarnBeforeRestore); });
}

void TRecoveryForm::OpenClick() {
    // Dialogs open in the backup folder. A cancelled dialog returns an empty path and changes
    // nothing.
    const QString chosen = m_dialogs.OpenFile(this, m_backupFolder, m_onServer ? kServerFilters : kFilters);
    if (chosen.isEmpty()) return;
    ui.file->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
    // Choosing the same file again does not change the text, so textChanged is not emitted; this
    // line re-enables the button in that case.
    ui.restore->setEnabled(true);
}

void TRecoveryForm::RestoreClick() {
    // The field shows native separators, which are turned back before the path is used.
    const QString backup = QDir::fromNativeSeparators(ui.file->text());
    // The password goes along only from a server workstation's field; otherwise it is empty.
    const RestoreResult result = RestoreDatabase(m_folder, backup, ui.password ? ui.password->text() : QString());
    // An empty message shows no dialog.
    if (result.message.isEmpty()) return;
    if (result.warning)
        m_dialogs.Warning(this, result.message);
    else
        m_dialogs.Info(this, result.message);
    // After a success the same copy cannot be restored again by a second click until a file is
    // chosen again.
    if (result.outcome == Outcome::Restored) ui.restore->setEnabled(false);
}

}  // namespace orvex::recovery
