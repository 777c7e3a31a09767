// The main window of a server and of a client of the notification network, with the program's own
// node on loopback: icons, status, the debug panel and its test panel, the closing question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/Paths.h"
#include "core/RefreshTimer.h"
#include "core/Settings.h"
#include "app/TConnectForm.h"
#include "app/TMainForm.h"
#include "network/NetStatusPanel.h"
#include "network/NetworkNode.h"
#include "network/TNetForm.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

// Upper bound for each wait on a network event.
constexpr int kWaitMs = 10000;
const CurrentUser kAdministrator{QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};

// Another workstation of the network, without windows.
struct Station {
    // A server is given port 0; a client is given the server's ListeningPort.
    explicit Station(Role role, quint16 port = 0) {
        settings.role = role;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        node = std::make_unique<NetworkNode>(linkDown, [this] { return settings; });
        node->dispatch = [this](const QString& word) { refreshed << word; };
        node->StartNetwork();
    }
    NetSettings settings;
    bool linkDown = true;
    std::unique_ptr<NetworkNode> node;
    QStringList refreshed;
};

// Fixture whose own node is owned by ctx.network and reads the fixture's settings field through a
// lambda, so later changes to settings are what the node sees on its next read.
class NetDebugTest : public test::WindowTest {
protected:
    // This workstation in a role, its node reading `settings`; the shared database is the
    // program's own file, so it is usable for the client as well.
    void Become(Role role, quint16 port = 0) {
        // The settings field steers the node, while the workstation file written below is what the
        // windows read; the tests keep the two on the same role.
        settings.role = role;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        const QString base = Path("data/data.base");
        WriteSettingsGroup(WorkstationSettingsPath(),
                           QStringLiteral("NETWORK=1##SERVER=%1##NETBASE=%2##RTIME=1000##")
                               .arg(role == Role::Server ? 1 : 0)
                               .arg(base));
        // The node gets ctx.serverLinkDown by reference, and node keeps only a non-owning pointer
        // once ctx takes ownership.
        auto created = std::make_unique<NetworkNode>(ctx.serverLinkDown, [this] { return settings; });
        node = created.get();
        ctx.network = std::move(created);
    }
    // Logs the administrator in before the main window shows.
    void ShowMain() {
        ctx.user = kAdministrator;
        windows.main->show();
    }
    // Finds a lock test button by its caption; a missing one records a failure and returns null.
    QPushButton* TestButton(const char* text) {
        for (auto* b : windows.main->ui.netStatus->ui.lockTestPanel->findChildren<QPushButton*>())
            if (b->text() == QLatin1StringView(text)) return b;
        ADD_FAILURE() << text;
        return nullptr;
    }
    // Copies the item texts in display order for comparison.
    static QStringList Items(QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }

    NetSettings settings;
    NetworkNode* node = nullptr;
};

// The server role starts listening once the main window is created. Its status reads as waiting
// until clients arrive, then gives the count, and both icons stay hidden while no client is
// connected.
TEST_F(NetDebugTest, ServerShowsItsClientsItsLockTableAndChecksFromTheTestPanel) {
    ctx.netDebug = true;
    Become(Role::Server);
    CreateAll();
    ShowMain();
    TMainForm* main = windows.main.get();
    ASSERT_GT(node->ListeningPort(), 0) << "started with the main window";
    EXPECT_EQ(main->ui.netStatus->ui.networkStatus->text(), "Очікування під`єднань...");
    EXPECT_FALSE(main->ui.netStatus->ui.onlineIcon->isVisible());
    EXPECT_FALSE(main->ui.netStatus->ui.offlineIcon->isVisible());

    Station a(Role::Client, node->ListeningPort());
    Station b(Role::Client, node->ListeningPort());
    // Connections arrive asynchronously, so the client count is awaited.
    ASSERT_TRUE(WaitFor([&] { return node->ConnectedClients() == 2; }));
    EXPECT_EQ(main->ui.netStatus->ui.networkStatus->text(), "Сервер: під`єднань:2");
    EXPECT_TRUE(main->ui.netStatus->ui.onlineIcon->isVisible());
    EXPECT_EQ(main->ui.netStatus->ui.onlineIcon->toolTip(), "Активних під`єднань: 2");
    EXPECT_FALSE(main->ui.netStatus->ui.offlineIcon->isVisible());

    a.node->TakeLock(QStringLiteral("p125"));
    // protocolSent lists the identifiers in the server's lock table, so its first entry appears
    // once a's take arrives.
    ASSERT_TRUE(WaitFor([&] { return main->ui.netStatus->ui.protocolSent->count() == 1; }));
    main->ui.netStatus->ui.lockTestText->setText(QStringLiteral("v7"));
    // On the server, Add takes the lock locally, so it is listed at once and b sees it without
    // waiting.
    TestButton("Add")->click();
    EXPECT_EQ(Items(main->ui.netStatus->ui.protocolSent), QStringList({"p125", "v7"}));
    EXPECT_TRUE(b.node->CheckLock(QStringLiteral("v7")));
    main->ui.netStatus->ui.lockTestText->setText(QStringLiteral("p125"));
    // Check reports its result through the window title.
    TestButton("Check")->click();
    EXPECT_EQ(main->windowTitle(), "Blocked !!!");
    SaveScreen(main, QStringLiteral("main-netdebug-server"));

    main->ui.netStatus->ui.lockTestText->setText(QStringLiteral("v7"));
    TestButton("Remove")->click();
    TestButton("Check")->click();
    EXPECT_EQ(main->windowTitle(), "Ok.");
    EXPECT_FALSE(b.node->CheckLock(QStringLiteral("v7")));

    // A client's word refreshes this window too; the main window's own does not come back.
    a.node->SendNotification(QStringLiteral("nagad"));
    // The word is relayed to the other client; once b has it, the server has also handled it and
    // restarted its own refresh timer.
    ASSERT_TRUE(WaitFor([&] { return !b.refreshed.isEmpty(); }));
    EXPECT_TRUE(main->NagadTimer->IsActive());

    // Closing with clients connected asks; No keeps the program.
    prompts.AnswerNo();
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Є активні мережеві під`єднання! Ви дійсно бажаєте закрити програму ?"});
}

// A client's window shows its connected status and icons; Check from the test panel first sets an
// attempts title and then the result.
TEST_F(NetDebugTest, ClientShowsItsLinkAnswersAndAttempts) {
    Station server(Role::Server);
    ctx.netDebug = true;
    Become(Role::Client, server.node->ListeningPort());
    CreateAll();
    ShowMain();
    TMainForm* main = windows.main.get();
    ASSERT_TRUE(WaitFor([&] { return node->IsConnected(); }));
    EXPECT_FALSE(ctx.serverLinkDown);
    EXPECT_TRUE(main->ui.netStatus->ui.networkStatus->text().startsWith(u"Клієнт: під`єднано до "));
    EXPECT_TRUE(main->ui.netStatus->ui.onlineIcon->isVisible());
    EXPECT_FALSE(main->ui.netStatus->ui.offlineIcon->isVisible());

    QStringList titles;
    // Records every title change, because Check passes through the attempts count before the
    // result.
    QObject::connect(main, &QWidget::windowTitleChanged, [&titles](const QString& t) { titles << t; });
    main->ui.netStatus->ui.lockTestText->setText(QStringLiteral("p9"));
    TestButton("Add")->click();
    // On a client, Add sends the take to the server, so the server's table is awaited.
    ASSERT_TRUE(WaitFor([&] { return server.node->Locks() == QStringList{"p9"}; }));
    TestButton("Check")->click();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles[0].startsWith(u"Спроб: ")) << titles[0].toStdString();
    // Cuts off the seven-character prefix to read the attempt count.
    EXPECT_GT(titles[0].mid(7).toInt(), 0);
    EXPECT_EQ(titles[1], "Blocked !!!");
    ASSERT_EQ(main->ui.netStatus->ui.protocolReceived->count(), 1);
    // The single answer received ends in yes, the locked reply to the check.
    EXPECT_TRUE(main->ui.netStatus->ui.protocolReceived->item(0)->text().endsWith(u"yes"));
    SaveScreen(main, QStringLiteral("main-netdebug-client"));

    // The server goes: the link is down, the offline icon shows, every record counts as locked.
    server.node->StopNetwork();
    ASSERT_TRUE(WaitFor([&] { return ctx.serverLinkDown; }));
    EXPECT_TRUE(main->ui.netStatus->ui.offlineIcon->isVisible());
    EXPECT_FALSE(main->ui.netStatus->ui.onlineIcon->isVisible());
    // Either text may appear, depending on how the dropped link is noticed.
    EXPECT_TRUE(main->ui.netStatus->ui.networkStatus->text() == "Клієнт: під`єднання відсутнє." ||
                main->ui.netStatus->ui.networkStatus->text().startsWith(u"Клієнт: помилка під`єднання ! "));
    // With the link down, Check reports blocked without a prompt.
    TestButton("Check")->click();
    EXPECT_EQ(main->windowTitle(), "Blocked !!!");
    EXPECT_TRUE(prompts.Texts().isEmpty());
    main->hide();
}

// A server whose shared database path is unusable does not listen; its status names NETBASE and is
// repeated as the offline icon's tooltip.
TEST_F(NetDebugTest, WithoutAUsableSharedDatabaseTheRoleWaitsAndSaysWhy) {
    ctx.netDebug = true;
    Become(Role::Server);
    // Written after Become, this replaces NETBASE with a path that does not exist.
    WriteSettingsGroup(WorkstationSettingsPath(), QStringLiteral("NETBASE=/nowhere/data.base##"));
    CreateAll();
    ShowMain();
    TMainForm* main = windows.main.get();
    EXPECT_EQ(node->ListeningPort(), 0);
    EXPECT_TRUE(main->ui.netStatus->ui.networkStatus->text().contains(u"NETBASE"));
    EXPECT_TRUE(main->ui.netStatus->ui.offlineIcon->isVisible());
    EXPECT_EQ(main->ui.netStatus->ui.offlineIcon->toolTip(), main->ui.netStatus->ui.networkStatus->text());
    // No clients: closing asks nothing.
    main->close();
    EXPECT_TRUE(prompts.Texts().isEmpty());

    // Saved network settings take effect at the next start: until then the icons would mislead.
    main->show();
    ASSERT_TRUE(main->ui.netStatus->ui.offlineIcon->isVisible());
    windows.net->Save();
    EXPECT_TRUE(main->ui.netStatus->ui.offlineIcon->isHidden());
    EXPECT_EQ(prompts.Texts(), QStringList{"Необхідно перезапустити програму!"});
}

// Saving the network window while neither main nor connect window is open starts or stops the role
// at once: network checked with role index 1 and a usable base makes the node listen, and
// unchecking stops it.
TEST_F(NetDebugTest, SavingWithNeitherWindowOpenStartsOrStopsTheRole) {
    Become(Role::StandAlone);
    CreateAll();
    TNetForm* form = windows.net.get();
    windows.connect->Timer1->stop();
    // The settings window writes the workstation file; the node follows it as the program's does.
    settings.role = Role::Server;
    form->show();
    form->ui.network->setChecked(true);
    form->ui.role->setCurrentIndex(1);
    form->ui.netBase->setText(Path("data/data.base"));
    form->Save();
    EXPECT_GT(node->ListeningPort(), 0);
    EXPECT_EQ(node->Status(), "Очікування під`єднань...");
    form->show();
    form->ui.network->setChecked(false);
    form->Save();
    EXPECT_EQ(node->ListeningPort(), 0);
}

// Each showing reads the workstation file: the role, the address a client connects to, the port,
// the shared database and the interval; only a client names a server, only a server gets the note.
TEST_F(NetDebugTest, NetworkWindowInBothRoles) {
    CreateAll();
    TNetForm* form = windows.net.get();
    windows.connect->Timer1->stop();
    // The loop value doubles as the expected role index: 0 is client, 1 is server.
    for (const int server : {0, 1}) {
        WriteSettingsGroup(WorkstationSettingsPath(),
                           QStringLiteral("NETWORK=1##SERVER=%1##HOST=192.168.1.10##PORT=5050##"
                                          "NETBASE=/mnt/surgery/orvex/data/data.base##RTIME=3000##")
                               .arg(server));
        form->show();
        SaveScreen(form, server ? QStringLiteral("net-server") : QStringLiteral("net-client"));
        EXPECT_TRUE(form->ui.network->isChecked());
        EXPECT_EQ(form->ui.role->currentIndex(), server);
        EXPECT_EQ(form->ui.host->text(), "192.168.1.10") << server;
        EXPECT_EQ(form->ui.host->isEnabled(), !server);
        EXPECT_EQ(form->ui.port->text(), "5050");
        EXPECT_EQ(form->ui.netBase->text(), "/mnt/surgery/orvex/data/data.base");
        EXPECT_EQ(form->ui.refreshInterval->value(), 3000);
        EXPECT_EQ(form->ui.defaultBaseNote->isVisible(), bool(server));
        // Closes the form without saving, so the next pass shows it again from the rewritten file.
        form->reject();
    }
}

}  // namespace
}  // namespace orvex
