// The main window's status bar of a workstation whose database is on the PostgreSQL server: the
// network is the server's session, its link shown as the node's is.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "app/TMainForm.h"
#include "core/ServerSettings.h"
#include "network/NetStatusPanel.h"
#include "network/ServerNetwork.h"
#include "support/Engines.h"
#include "support/ServerCluster.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

constexpr int kWaitMs = 10000;
const CurrentUser kAdministrator{QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};

class ServerStatusTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        ORVEX_OPEN_ON(holder, Engine::PostgreSQL, ctx.db, Path(QStringLiteral("data/data.base")));
        // As the program starts on a server: the network chosen for the open database.
        ctx.network = MakeNetwork(ctx.db, ctx.serverLinkDown, holder.ConnInfo());
        server = dynamic_cast<ServerNetwork*>(ctx.network.get());
    }
    void TearDown() override {
        WindowTest::TearDown();
        ctx.network.reset();  // its session ends before the holder drops the database
    }

    test::EngineDatabase holder;
    ServerNetwork* server = nullptr;
};

TEST_F(ServerStatusTest, TheStatusBarShowsTheServersLinkAndNamesTheServer) {
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->IsConnected()) << server->Status().toStdString();
    CreateWindows(ctx);
    ctx.user = kAdministrator;
    TMainForm* main = windows.main.get();
    main->show();
    const NetStatusPanel::Ui& panel = main->ui.netStatus->ui;
    const QString where = "Сервер PostgreSQL: " + ctx.db.ServerName();
    ASSERT_EQ(DatabaseDescription(ctx.db), where);

    EXPECT_TRUE(panel.onlineIcon->isVisible());
    EXPECT_FALSE(panel.offlineIcon->isVisible());
    EXPECT_EQ(panel.onlineIcon->toolTip(), "Сервер бази даних: під`єднано.\n" + where);
    EXPECT_EQ(panel.networkStatus->text(), "Сервер бази даних: під`єднано.");
    EXPECT_FALSE(panel.networkStatus->isVisible()) << "the status text is for -netdebug";
    SaveScreen(main, QStringLiteral("main-server-online"));

    // The server ends the session: link down, every record locked, the offline icon says why.
    ASSERT_TRUE(test::ServerCluster::Get().Admin(
        QStringLiteral("SELECT pg_terminate_backend(%1)").arg(server->SessionPid())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.serverLinkDown; }, kWaitMs));
    EXPECT_TRUE(panel.offlineIcon->isVisible());
    EXPECT_FALSE(panel.onlineIcon->isVisible());
    EXPECT_EQ(panel.offlineIcon->toolTip(), "Сервер бази даних: під`єднання відсутнє.\n" + where);
    SaveScreen(main->statusBar(), QStringLiteral("main-server-linkdown"));

    // Saving the TCP network's settings changes nothing here: the server's icons stay.
    Q_EMIT ctx.notifications.networkSettingsChanged();
    EXPECT_TRUE(panel.offlineIcon->isVisible());

    // Back on the next attempt.
    server->NetTimer->start(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->IsConnected(); }, kWaitMs));
    EXPECT_FALSE(ctx.serverLinkDown);
    EXPECT_TRUE(panel.onlineIcon->isVisible());
    EXPECT_FALSE(panel.offlineIcon->isVisible());
    EXPECT_TRUE(prompts.Texts().isEmpty());
    main->hide();
}

}  // namespace
}  // namespace orvex
