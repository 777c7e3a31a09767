/*
 * Attaches the main window's network widgets to the program's own node, if that is what the
 * Context holds. It uses the same refresh lambdas as NetStatusPanel, but writes into TMainForm's
 * ui and its window title.
 */
#include "network/NetView.h"

#include <QLabel>
#include <QListWidget>

#include "core/Context.h"
#include "core/TMainForm.h"
#include "network/NetworkNode.h"

namespace orvex {

void ShowNetworkState(Context& ctx, TMainForm& main) {
    auto* node = dynamic_cast<NetworkNode*>(ctx.network.get());
    if (!node) return;
    TMainForm::Ui& ui = main.ui;
    ui.protocolSent->setToolTip(QStringLiteral("Заблоковані записи (сервер)"));
    ui.protocolReceived->setToolTip(QStringLiteral("Відповіді сервера (клієнт)"));

    // The lambdas hold a reference to main's ui. Connecting with &main as context ends them when
    // the window is destroyed, so the reference is never used after that.
    auto state = [node, &ui] {
        ui.networkStatus->setText(node->Status());
        ui.onlineIcon->setVisible(node->OnlineIcon());
        ui.offlineIcon->setVisible(node->OfflineIcon());
        ui.onlineIcon->setToolTip(node->OnlineHint().isEmpty() ? node->Status() : node->OnlineHint());
        ui.offlineIcon->setToolTip(node->Status());
    };
    auto locks = [node, &ui] {
        ui.protocolSent->clear();
        ui.protocolSent->addItems(node->Locks());
        ui.protocolReceived->clear();
        ui.protocolReceived->addItems(node->Answers());
        ui.protocolReceived->scrollToBottom();
    };
    QObject::connect(node, &NetworkNode::stateChanged, &main, state);
    QObject::connect(node, &NetworkNode::locksChanged, &main, locks);
    QObject::connect(node, &NetworkNode::attemptsUsed, &main, [&ctx, &main](int attempts) {
        // With netDebug, the attempt count replaces the window title directly.
        if (ctx.netDebug) main.setWindowTitle(QStringLiteral("Спроб: ") + QString::number(attempts));
    });
    state();
    locks();
}

void ReportUnusableNetBase(Context& ctx) {
    if (auto* node = dynamic_cast<NetworkNode*>(ctx.network.get())) node->ReportUnusableBase();
}

}  // namespace orvex
