/*
 * Builds the network panel and wires it to whichever network object the Context holds. The online
 * and offline icons and the status text are parented to the window's status bar, so they can show
 * even while the panel itself is hidden. The lock test buttons and the two lists belong to the
 * panel and appear only with netDebug. FollowNode and FollowServer each attach only when the
 * network object has their type. Each connects that object's signals to lambdas that refresh these
 * widgets, then runs the lambdas once so the current state shows at once.
 */
#include "network/NetStatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/ServerSettings.h"
#include "network/NetworkNode.h"
#include "network/ServerNetwork.h"

namespace orvex {

NetStatusPanel::NetStatusPanel(Context& ctx, QStatusBar* statusBar, QWidget* parent)
    : QWidget(parent), m_ctx(ctx) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    ui.lockTestPanel = new QWidget(this);
    auto* h = new QHBoxLayout(ui.lockTestPanel);
    h->setContentsMargins(0, 0, 0, 0);
    ui.lockTestText = new QLineEdit(ui.lockTestPanel);
    h->addWidget(ui.lockTestText, 1);
    auto* add = new QPushButton(QStringLiteral("Add"), ui.lockTestPanel);
    auto* remove = new QPushButton(QStringLiteral("Remove"), ui.lockTestPanel);
    auto* check = new QPushButton(QStringLiteral("Check"), ui.lockTestPanel);
    // The test buttons act on the identifier typed into the line edit. Check reports its answer
    // through captionChanged rather than in the panel.
    connect(add, &QPushButton::clicked, this, [this] { m_ctx.network->TakeLock(ui.lockTestText->text()); });
    connect(remove, &QPushButton::clicked, this,
            [this] { m_ctx.network->ReleaseLock(ui.lockTestText->text()); });
    connect(check, &QPushButton::clicked, this, [this] {
        Q_EMIT captionChanged(m_ctx.network->CheckLock(ui.lockTestText->text()) ? QStringLiteral("Blocked !!!")
                                                                                  : QStringLiteral("Ok."));
    });
    for (QPushButton* b : {add, remove, check}) h->addWidget(b);
    v->addWidget(ui.lockTestPanel);

    auto* lists = new QHBoxLayout;
    ui.protocolSent = new QListWidget(this);
    ui.protocolReceived = new QListWidget(this);
    ui.protocolSent->setMaximumHeight(120);
    ui.protocolReceived->setMaximumHeight(120);
    lists->addWidget(ui.protocolSent);
    lists->addWidget(ui.protocolReceived);
    v->addLayout(lists);

    ui.onlineIcon = new QLabel(QStringLiteral("● у мережі"), statusBar);
    ui.onlineIcon->setStyleSheet(QStringLiteral("color: #1b7f2a;"));
    ui.offlineIcon = new QLabel(QStringLiteral("○ без мережі"), statusBar);
    ui.offlineIcon->setStyleSheet(QStringLiteral("color: #9a1c1c;"));
    ui.networkStatus = new QLabel(statusBar);
    statusBar->addWidget(ui.networkStatus, 1);
    statusBar->addPermanentWidget(ui.onlineIcon);
    statusBar->addPermanentWidget(ui.offlineIcon);
    // Both icons start hidden and stay hidden until a Follow method's state lambda sets them. If
    // the network object has neither type, they are never shown.
    ui.onlineIcon->hide();
    ui.offlineIcon->hide();

    // Only "-netdebug" shows the traffic; without it the panel takes no room under the day grid.
    const bool debug = m_ctx.netDebug;
    ui.lockTestPanel->setVisible(debug);
    ui.protocolSent->setVisible(debug);
    ui.protocolReceived->setVisible(debug);
    ui.networkStatus->setVisible(debug);
    // Hiding the panel leaves the icons alone, since they belong to the status bar. The status
    // text is also in the status bar, so it is hidden separately.
    setVisible(debug);

    // Saved network settings take effect at the next start; until then the icons would mislead.
    // The server engine's link does not depend on them.
    connect(&m_ctx.notifications, &Notifications::networkSettingsChanged, this, [this] {
        if (dynamic_cast<ServerNetwork*>(m_ctx.network.get())) return;
        ui.onlineIcon->hide();
        ui.offlineIcon->hide();
    });
    FollowNode();
    FollowServer();
}

void NetStatusPanel::FollowNode() {
    auto* node = dynamic_cast<NetworkNode*>(m_ctx.network.get());
    if (!node) return;
    ui.protocolSent->setToolTip(QStringLiteral("Заблоковані записи (сервер)"));
    ui.protocolReceived->setToolTip(QStringLiteral("Відповіді сервера (клієнт)"));

    // Captures the node as a raw pointer. Connecting with this as context drops the connections
    // when the panel is destroyed. An empty online hint falls back to the status text.
    auto state = [this, node] {
        ui.networkStatus->setText(node->Status());
        ui.onlineIcon->setVisible(node->OnlineIcon());
        ui.offlineIcon->setVisible(node->OfflineIcon());
        ui.onlineIcon->setToolTip(node->OnlineHint().isEmpty() ? node->Status() : node->OnlineHint());
        ui.offlineIcon->setToolTip(node->Status());
    };
    // Rebuilds both lists whole on each change, and scrolls the answers list to its newest, last
    // line.
    auto locks = [this, node] {
        ui.protocolSent->clear();
        ui.protocolSent->addItems(node->Locks());
        ui.protocolReceived->clear();
        ui.protocolReceived->addItems(node->Answers());
        ui.protocolReceived->scrollToBottom();
    };
    connect(node, &NetworkNode::stateChanged, this, state);
    connect(node, &NetworkNode::locksChanged, this, locks);
    connect(node, &NetworkNode::attemptsUsed, this, [this](int attempts) {
        // The attempts counted by a lock check reach the caption only with netDebug.
        if (m_ctx.netDebug) Q_EMIT captionChanged(QStringLiteral("Спроб: ") + QString::number(attempts));
    });
    state();
    locks();
}

// On a database server the server is the network: the icons say whether this workstation's session
// is there, and their hint names the server.
void NetStatusPanel::FollowServer() {
    auto* server = dynamic_cast<ServerNetwork*>(m_ctx.network.get());
    if (!server) return;
    auto state = [this, server] {
        // Counts as online only when the server reports a connection and no link failure. When a
        // database is open, the hint puts the database description on a second line under the
        // status.
        const bool connected = server->IsConnected() && !server->LinkDown();
        const QString where = m_ctx.db.IsOpen() ? DatabaseDescription(m_ctx.db) : QString();
        const QString hint = where.isEmpty() ? server->Status() : server->Status() + u'\n' + where;
        ui.networkStatus->setText(server->Status());
        ui.onlineIcon->setVisible(connected);
        ui.offlineIcon->setVisible(!connected);
        ui.onlineIcon->setToolTip(hint);
        ui.offlineIcon->setToolTip(hint);
    };
    connect(server, &ServerNetwork::stateChanged, this, state);
    state();
}

// Only the program's own node can report this; any other network object leaves the status
// unchanged.
void ReportUnusableNetBase(Context& ctx) {
    if (auto* node = dynamic_cast<NetworkNode*>(ctx.network.get())) node->ReportUnusableBase();
}

}  // namespace orvex
