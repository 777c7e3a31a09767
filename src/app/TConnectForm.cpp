#include "app/TConnectForm.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Backup.h"
#include "core/Context.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Role.h"
#include "core/SchemaUpgrade.h"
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

TConnectForm::TConnectForm(Context& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Встановлення звязку з базою даних."));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 14);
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
    v->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    auto* configure = new QPushButton(QStringLiteral("Налагодження"), this);
    auto* exit = new QPushButton(QStringLiteral("Вихід"), this);
    buttons->addStretch(1);
    buttons->addWidget(configure);
    buttons->addWidget(exit);
    v->addLayout(buttons);
    connect(configure, &QPushButton::clicked, this, &TConnectForm::Configure);
    connect(exit, &QPushButton::clicked, this, [this] { EndProgram(m_ctx); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TConnectForm::Retry);
    Timer2 = new QTimer(this);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, [this] {
        ui.status->setText(kTrying);
        Timer2->stop();
    });

    OpenDatabase();
}

void TConnectForm::Open(const QString& file) {
    m_ctx.db.Open(file);
    Guarded([this] { UpgradeSchema(m_ctx.db); });  // a failed upgrade leaves the connection open
}

void TConnectForm::OpenDatabase() {
    if (WorkstationRole() == Role::Client) {
        ShowProblem(kNetworkDown, {});
        Attempt([this] {
            // The shared database may not be there yet: the window then waits for it.
            m_ctx.serverLinkDown = true;
            const QString netBase = ReadSetting(QStringLiteral("NETBASE"));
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
    Attempt([&] { Open(database); });
}

void TConnectForm::ShowProblem(const QString& title, const QString& hint) {
    ui.title->setText(title);
    ui.hint->setText(hint);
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
        m_lastError = e.text();
        return false;
    }
}

void TConnectForm::Retry() {
    const bool client = WorkstationRole() == Role::Client;
    const QString file = client ? ReadSetting(QStringLiteral("NETBASE")) : LocalDatabasePath();
    // A network client waits for the shared database to appear; a stand-alone or server
    // workstation tries its own database again (never the network path, which it does not use).
    if ((!client || FileUsable(file)) && Attempt([&] { Open(file); })) {
        Timer1->stop();
        ui.status->setText(kConnected);
        accept();
        return;
    }
    ui.status->setText(kFailed);
    Timer2->start();
}

void TConnectForm::Configure() {
    Timer1->stop();
    m_lastError.clear();  // new settings: whatever fails now is said again
    if (m_ctx.windows.net) m_ctx.windows.net->exec();
    Timer1->start();
    Retry();
}

void TConnectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Timer1->start();
}

void TConnectForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace orvex
