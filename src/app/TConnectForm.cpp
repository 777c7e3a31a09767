/*
 * Opens the program's database connection and, while that fails, keeps a dialog retrying. The
 * constructor builds the window and at once calls OpenDatabase. OpenDatabase chooses the server
 * engine, a network client's shared file or the local file, sets the problem text and tries once
 * through Attempt. Once the window is shown, Timer1 calls Retry every 5 seconds. Retry accepts the
 * dialog on success; otherwise it shows the failure and starts Timer2, which puts the trying text
 * back after 2 seconds. Attempt remembers the last error text so that a repeated failure is shown
 * once. ApplyChoice and Configure clear that memory. The engine panel reads and writes the server
 * settings and can test a server without touching the program's connection.
 */
#include "app/TConnectForm.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Backup.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Role.h"
#include "core/SchemaUpgrade.h"
#include "core/ServerSettings.h"
#include "core/db/Database.h"
#include "core/Settings.h"
#include "network/TNetForm.h"
#include "recovery/Restore.h"

namespace orvex {
namespace {

const QString kTrying = QStringLiteral("спроба під`єднатись...");
const QString kFailed = QStringLiteral("під`єднатись не вдалось");
const QString kConnected = QStringLiteral("під`єднання встановлено");
const QString kNetworkDown = QStringLiteral("Мережева база даних не доступна !");

}  // namespace

// The default window hints are switched off and only the title hint is kept, so the window has no
// close button of its own. With Esc dropped in keyPressEvent, the exit button is the only way out.
TConnectForm::TConnectForm(Context& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Встановлення звязку з базою даних."));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 14);
    // This is only the starting text. OpenDatabase replaces it with the problem of the engine
    // actually in use.
    ui.title = new QLabel(kNetworkDown, this);
    ui.title->setStyleSheet(QStringLiteral("font-weight: bold; color: #9a1c1c;"));
    ui.title->setWordWrap(true);
    v->addWidget(ui.title);
    ui.hint = new QLabel(this);
    ui.hint->setWordWrap(true);
    ui.hint->hide();
    v->addWidget(ui.hint);
    v->addSpacing(6);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Встановлення зв`язку:"), this));
    ui.status = new QLabel(kTrying, this);
    ui.status->setMinimumWidth(200);
    line->addWidget(ui.status, 1);
    v->addLayout(line);
    v->addSpacing(6);
    v->addWidget(BuildEnginePanel());
    v->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    auto* configure = new QPushButton(QStringLiteral("Налагодження"), this);
    auto* exit = new QPushButton(QStringLiteral("Вихід"), this);
    buttons->addStretch(1);
    buttons->addWidget(configure);
    buttons->addWidget(exit);
    v->addLayout(buttons);
    connect(configure, &QPushButton::clicked, this, &TConnectForm::Configure);
    // Ends the whole program instead of rejecting the dialog, so no caller goes on without a
    // database.
    connect(exit, &QPushButton::clicked, this, [this] { EndProgram(m_ctx); });

    // Timer1 is not started here but in showEvent. A connection that opens during construction
    // therefore never begins retrying.
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TConnectForm::Retry);
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, [this] {
        ui.status->setText(kTrying);
        // The timer stops itself, so it behaves as a one-shot reset. Each failed Retry starts it
        // again.
        Timer2->stop();
    });

    // The outcome is left in the context's database and in whether the dialog gets accepted later;
    // nothing is returned from the constructor.
    OpenDatabase();
}

void TConnectForm::Open(const QString& file) {
    m_ctx.db.Open(file);
    // The Open call itself is not guarded here, so its failure leaves this method for the caller's
    // Attempt to report.
    Guarded([this] { UpgradeSchema(m_ctx.db); });  // a failed upgrade leaves the connection open
}

QWidget* TConnectForm::BuildEnginePanel() {
    auto* box = new QGroupBox(QStringLiteral("База даних"), this);
    auto* form = new QFormLayout(box);
    ui.useFile = new QRadioButton(QStringLiteral("Файл бази даних"), box);
    ui.useServer = new QRadioButton(QStringLiteral("Сервер PostgreSQL"), box);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(ui.useFile);
    kinds->addWidget(ui.useServer);
    kinds->addStretch(1);
    form->addRow(kinds);
    ui.host = new QLineEdit(box);
    ui.port = new QSpinBox(box);
    // The spin box keeps the port within the TCP range, so FieldsOf never yields 0 or a value
    // above 65535.
    ui.port->setRange(1, 65535);
    ui.database = new QLineEdit(box);
    ui.user = new QLineEdit(box);
    ui.password = new QLineEdit(box);
    ui.password->setEchoMode(QLineEdit::Password);
    ui.password->setPlaceholderText(QStringLiteral("з ~/.pgpass, якщо порожньо"));
    form->addRow(QStringLiteral("Сервер:"), ui.host);
    form->addRow(QStringLiteral("Порт:"), ui.port);
    form->addRow(QStringLiteral("База даних:"), ui.database);
    form->addRow(QStringLiteral("Користувач:"), ui.user);
    form->addRow(QStringLiteral("Пароль:"), ui.password);
    auto* buttons = new QHBoxLayout;
    ui.test = new QPushButton(QStringLiteral("Перевірити з`єднання"), box);
    ui.apply = new QPushButton(QStringLiteral("Застосувати"), box);
    buttons->addStretch(1);
    buttons->addWidget(ui.test);
    buttons->addWidget(ui.apply);
    form->addRow(buttons);
    // The server fields and the test button follow the server choice. The apply button stays
    // enabled in both modes because it also stores the file choice.
    const auto follow = [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{ui.host, ui.port, ui.database, ui.user, ui.password, ui.test})
            w->setEnabled(ui.useServer->isChecked());
    };
    connect(ui.useServer, &QRadioButton::toggled, this, follow);
    connect(ui.test, &QPushButton::clicked, this, [this] { TestServer(); });
    connect(ui.apply, &QPushButton::clicked, this, &TConnectForm::ApplyChoice);
    // LoadChoice runs after the toggled connection, so checking the server radio already calls
    // follow. Checking the file radio does not toggle the server radio, which is why follow is
    // called once more below for that case.
    LoadChoice();
    follow();
    return box;
}

void TConnectForm::LoadChoice() {
    const ServerSettings server = ReadServerSettings();
    (UsesServer() ? ui.useServer : ui.useFile)->setChecked(true);
    ui.host->setText(server.host);
    ui.port->setValue(server.port);
    ui.database->setText(server.database);
    ui.user->setText(server.user);
}

namespace {

ServerSettings FieldsOf(const TConnectForm::Ui& ui) {
    // Text fields are trimmed, so a host of only spaces counts as empty for Complete().
    return {ui.host->text().trimmed(), ui.port->value(), ui.database->text().trimmed(), ui.user->text().trimmed()};
}

}  // namespace

bool TConnectForm::TestServer() {
    const ServerSettings server = FieldsOf(ui);
    if (!server.Complete()) {
        ShowWarning(QStringLiteral("Вкажіть сервер і базу даних."));
        return false;
    }
    // The flag is set only after OpenServer returns, so a thrown failure leaves it false. The
    // probe is a separate Database object, so the program's own connection is never touched by a
    // test.
    bool answered = false;
    Guarded([&] {
        Database probe;
        probe.OpenServer(ServerConnInfo(server, ui.password->text()));
        answered = true;
        ShowInfo(QStringLiteral("З`єднання встановлено: %1").arg(probe.ServerName()));
    });
    return answered;
}

void TConnectForm::ApplyChoice() {
    const bool server = ui.useServer->isChecked();
    // The file engine needs no fields, so only the server choice is checked for completeness.
    if (server && !FieldsOf(ui).Complete()) {
        ShowWarning(QStringLiteral("Вкажіть сервер і базу даних."));
        return;
    }
    // If the settings cannot be written, nothing is retried and the remembered error is kept.
    if (!Guarded([&] { WriteServerSettings(server, FieldsOf(ui)); })) return;
    m_lastError.clear();  // a new choice: whatever fails now is said again
    Retry();
}

void TConnectForm::OpenServer() {
    // The string is kept so ConnInfo can report it, including any password typed in this window.
    m_connInfo = ServerConnInfo(ReadServerSettings(), ui.password ? ui.password->text() : QString());
    m_ctx.db.OpenServer(m_connInfo);
    // The day's dump is made before the upgrade can change anything; a dump that cannot be made is
    // said, and the program works on.
    Guarded([this] { MakeServerDailyBackup(m_connInfo); });
    Guarded([this] { UpgradeSchema(m_ctx.db); });
}

void TConnectForm::OpenDatabase() {
    if (UsesServer()) {
        const ServerSettings server = ReadServerSettings();
        ShowProblem(QStringLiteral("Сервер бази даних %1 не доступний !").arg(server.host + u'/' + server.database),
                    QStringLiteral("Перевірте мережу, сервер PostgreSQL і налаштування нижче."));
        // Only the network-client branch below sets this flag to true; the server and local-file
        // branches clear it.
        m_ctx.serverLinkDown = false;
        Attempt([this] { OpenServer(); });
        return;
    }
    if (WorkstationRole() == Role::Client) {
        ShowProblem(kNetworkDown, {});
        Attempt([this] {
            // The shared database may not be there yet: the window then waits for it.
            m_ctx.serverLinkDown = true;
            const QString netBase = ReadSetting(QStringLiteral("NETBASE"));
            // With no path set, or no file at that path, nothing is opened and no error is raised.
            // Timer retries then wait for the file through Retry's FileUsable check.
            if (!netBase.isEmpty() && QFileInfo::exists(netBase)) Open(netBase);
        });
        return;
    }
    const QString database = LocalDatabasePath();
    ShowProblem(QStringLiteral("База даних %1 не відкривається !").arg(QDir::toNativeSeparators(database)),
                QStringLiteral("Якщо файл пошкоджено, закрийте програму кнопкою \"Вихід\" і відновіть базу з "
                               "резервної копії програмою \"Відновлення баз даних\" (OrvexRecovery)."));
    // A restore that was cut off is finished before anything reads the database.
    if (!recovery::FinishInterruptedRestore(ProgramFolder()))
        ShowWarning(QStringLiteral("Відновлення бази даних з резервної копії не завершено. Закрийте програму "
                                   "і запустіть \"Відновлення баз даних\" ще раз."));
    // A backup copy that cannot be made is said, and the database is opened all the same.
    Guarded([] { MakeDailyBackup(); });
    m_ctx.serverLinkDown = false;
    // Capturing by reference is fine because Attempt runs the opening before this method returns.
    Attempt([&] { Open(database); });
}

void TConnectForm::ShowProblem(const QString& title, const QString& hint) {
    ui.title->setText(title);
    ui.hint->setText(hint);
    // An empty hint hides the label, so no blank line is left in the layout.
    ui.hint->setVisible(!hint.isEmpty());
}

bool TConnectForm::Attempt(const std::function<void()>& open) {
    try {
        open();
        return true;
    } catch (const Error& e) {
        // Said once: the window goes on retrying quietly, and says it again only when the reason
        // changes.
        if (e.text() != m_lastError) ShowError(e);
        // Stored even when unchanged, so the next different error is the one that gets shown.
        m_lastError = e.text();
        return false;
    }
}

void TConnectForm::Retry() {
    bool opened = false;
    if (UsesServer()) {
        opened = Attempt([this] { OpenServer(); });
    } else {
        const bool client = WorkstationRole() == Role::Client;
        const QString file = client ? ReadSetting(QStringLiteral("NETBASE")) : LocalDatabasePath();
        // A network client waits for the shared database to appear; a stand-alone or server
        // workstation tries its own database again (never the network path, which it does not use).
        opened = (!client || FileUsable(file)) && Attempt([&] { Open(file); });
    }
    if (opened) {
        // Retries stop before accept, so no tick fires after the dialog has closed.
        Timer1->stop();
        ui.status->setText(kConnected);
        accept();
        return;
    }
    ui.status->setText(kFailed);
    // Restarted on every failure, so the failed text shows for 2 seconds inside each 5-second
    // retry cycle.
    Timer2->start();
}

void TConnectForm::Configure() {
    // The network dialog's modal loop would still deliver Timer1 ticks. Stopping the timer keeps
    // Retry from running, and possibly accepting, underneath it.
    Timer1->stop();
    m_lastError.clear();  // new settings: whatever fails now is said again
    // Without a network window the timer restarts and a retry runs at once.
    if (m_ctx.windows.net) m_ctx.windows.net->exec();
    Timer1->start();
    Retry();
}

void TConnectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Retrying starts only when the dialog is on screen, and it restarts every time the dialog is
    // shown again.
    Timer1->start();
}

void TConnectForm::keyPressEvent(QKeyEvent* event) {
    // Dropped before QDialog sees it, since QDialog would reject on Esc.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace orvex
