#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;

namespace orvex {

class Context;

// The notification network in the main window, a panel of it: the online and offline icons with
// their hints and the status text, placed in the window's status bar, and with "-netdebug" the lock
// test panel (Add, Remove, Check) and the server's lock table or the client's answers, which the
// panel itself shows. Follows the program's own node, or the database server's link when the
// database is on a server; with a stand-in (tests) the icons stay hidden.
class NetStatusPanel : public QWidget {
    Q_OBJECT
public:
    NetStatusPanel(Context& ctx, QStatusBar* statusBar, QWidget* parent = nullptr);

    struct Ui {
        QWidget* lockTestPanel = nullptr;
        QLineEdit* lockTestText = nullptr;
        QListWidget* protocolSent = nullptr;      // the server's lock table
        QListWidget* protocolReceived = nullptr;  // the client's answers
        QLabel* networkStatus = nullptr;
        QLabel* onlineIcon = nullptr;
        QLabel* offlineIcon = nullptr;
    } ui;

Q_SIGNALS:
    // The lock check's answer and, with "-netdebug", its attempts: the window shows it as its caption.
    void captionChanged(const QString& caption);

private:
    void FollowNode();
    void FollowServer();

    Context& m_ctx;
};

// The role was not started because the shared database is not usable: said in the status.
void ReportUnusableNetBase(Context& ctx);

}  // namespace orvex
