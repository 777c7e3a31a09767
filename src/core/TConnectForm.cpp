/*
 * Opens the database at construction and, while it stays unreachable, retries it from a modal
 * dialog. Timer1 retries every 5 s once the dialog is shown. Timer2 puts the status line back to
 * "trying" 2 s after each result. A retry that opens the file stops Timer1 and accepts the dialog.
 * "Налагодження" pauses the retries around the network settings window and then retries at once.
 */
#include "core/TConnectForm.h"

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

namespace orvex {
namespace {

const QString kTrying = QStringLiteral("спроба під`єднатись...");
const QString kFailed = QStringLiteral("під`єднатись не вдалось");
const QString kConnected = QStringLiteral("під`єднання встановлено");

}  // namespace

TConnectForm::TConnectForm(Context& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Встановлення звязку з базою даних."));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 14);
    auto* title = new QLabel(QStringLiteral("Мережева база даних не доступна !"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #9a1c1c;"));
    v->addWidget(title);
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
    // This is the only way out of the dialog besides a successful retry, since Esc is swallowed
    // and the window has no close button.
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

    // The first attempt runs before the dialog is ever shown, so Timer1 is not running yet;
    // retries begin only from showEvent.
    OpenDatabase();
}

void TConnectForm::Open(const QString& file) {
    // Errors from opening the file propagate to the caller's Guarded. An upgrade error is caught
    // here, so Retry still reports "connected" and accepts.
    m_ctx.db.Open(file);
    Guarded([this] { UpgradeSchema(m_ctx.db); });  // a failed upgrade leaves the connection open
}

void TConnectForm::OpenDatabase() {
    Guarded([this] {
        if (WorkstationRole() == Role::Client) {
            // The shared database may not be there yet: the window then waits for it.
            m_ctx.serverLinkDown = true;
            const QString netBase = ReadSetting(QStringLiteral("NETBASE"));
            // An empty or missing NETBASE opens nothing and shows no error, leaving serverLinkDown
            // true for the retries to resolve.
            if (!netBase.isEmpty() && QFileInfo::exists(netBase)) Open(netBase);
            return;
        }
        // The backup runs before the file is opened.
        MakeDailyBackup();
        m_ctx.serverLinkDown = false;
        Open(LocalDatabasePath());
    });
}

void TConnectForm::Retry() {
    QString result = kFailed;
    const bool tried = Guarded([&] {
        // A network client waits for the shared database to appear; a stand-alone or server
        // workstation tries its own database again (never the network path, which it does not use).
        const bool client = WorkstationRole() == Role::Client;
        const QString file = client ? ReadSetting(QStringLiteral("NETBASE")) : LocalDatabasePath();
        // Only a client checks that the file is usable; other roles open their local path
        // unconditionally, and a failure there is an error.
        if (!client || FileUsable(file)) {
            // Stopped before Open, so an exception from Open leaves the timer stopped. This is why
            // an error halts the retries.
            Timer1->stop();
            Open(file);
            result = kConnected;
            accept();
        }
    });
    // After an error the retries stop until "Налагодження"; the ui.status line keeps its text.
    if (!tried) return;
    ui.status->setText(result);
    // For example, a failed tick at 5 s shows "не вдалось", and at 7 s the line reads "спроба"
    // again until the 10 s tick.
    Timer2->start();
}

void TConnectForm::Configure() {
    Timer1->stop();
    // With no network window registered, this simply restarts the timer and retries.
    if (m_ctx.windows.net) m_ctx.windows.net->exec();
    Timer1->start();
    Retry();
}

void TConnectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Timer1->start();
}

void TConnectForm::keyPressEvent(QKeyEvent* event) {
    // Esc would reject the dialog and return to the caller with no database.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace orvex
