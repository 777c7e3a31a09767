// Servers and clients of the notification network, all in this process, talking over loopback on
// ports the system chooses, driven through the event loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

#include "network/NetworkNode.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// Upper bound for every wait in these tests; each wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// One workstation: its settings, its link flag, its node and the words it refreshed on.
struct Station {
    // Port 0 for a server lets the system choose; a client is given the server's port.
    explicit Station(Role role, quint16 port = 0) {
        settings.role = role;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        // The lambda reads settings on each call, so a later change to settings, such as the port
        // in the reconnect tests, reaches the node.
        node = std::make_unique<NetworkNode>(linkDown, [this] { return settings; });
        // Every word the node dispatches to this station's windows is recorded, in order.
        node->dispatch = [this](const QString& word) { refreshed << word; };
        // Set after the node is built; the tests read linkDown to follow the node's link state.
        linkDown = role == Role::Client;  // as the connection window leaves it
    }
    NetSettings settings;
    bool linkDown = false;
    // Declared after settings and linkDown, which the node is given, so both are constructed
    // before it.
    std::unique_ptr<NetworkNode> node;
    QStringList refreshed;
};

// A workstation that is only a socket: what it is sent is recorded, what it writes goes raw.
struct RawClient {
    // Connects at once and fails the test if not connected within kWaitMs. Everything received
    // afterwards is appended to received as it arrives.
    explicit RawClient(quint16 port) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(socket.waitForConnected(kWaitMs));
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    void Send(const QByteArray& bytes) {
        // Flushing hands the bytes to the socket now; tests that need two separate arrivals also
        // pause between sends.
        socket.write(bytes);
        socket.flush();
    }
    QTcpSocket socket;
    QByteArray received;
};

// prompts, used below, comes from test::ProgramFolderTest and holds the texts the nodes show to
// the user.
class NetworkNodeTest : public test::ProgramFolderTest {
protected:
    std::unique_ptr<Station> StartServer(quint16 port = 0) {
        auto server = std::make_unique<Station>(Role::Server, port);
        server->node->StartNetwork();
        // A listening port above zero shows the server is up.
        EXPECT_GT(server->node->ListeningPort(), 0);
        return server;
    }
    std::unique_ptr<Station> StartClient(const Station& server) {
        auto client = std::make_unique<Station>(Role::Client, server.node->ListeningPort());
        client->node->StartNetwork();
        // Returns only once the client reports itself connected, so later steps can send at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->node->IsConnected(); }, kWaitMs));
        return client;
    }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
    // Lets whatever is on its way arrive.
    static void Settle() { QTest::qWait(100); }
};

TEST_F(NetworkNodeTest, ServerRelaysEveryWordToTheOthersButNotBackToItsSender) {
    auto server = StartServer();
    auto a = StartClient(*server);
    auto b = StartClient(*server);
    auto c = StartClient(*server);
    // Waits for the server's side too: a client can see itself connected before the server has
    // counted it.
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == 3; }));

    a->node->SendNotification(QStringLiteral("vidvrefresh"));
    ASSERT_TRUE(WaitFor([&] { return b->refreshed.size() == 1 && c->refreshed.size() == 1; }));
    Settle();
    // The server dispatches a client's word to its own windows as well as relaying it.
    EXPECT_EQ(server->refreshed, QStringList{"vidvrefresh"});
    EXPECT_EQ(b->refreshed, QStringList{"vidvrefresh"});
    EXPECT_TRUE(a->refreshed.isEmpty()) << "the sender gets nothing back";

    // The server's own word: every client, none of the server's windows.
    server->node->SendNotification(QStringLiteral("cardrefresh"));
    // a's first word and c's second: the server's word reached every client.
    ASSERT_TRUE(WaitFor([&] { return a->refreshed.size() == 1 && c->refreshed.size() == 2; }));
    Settle();
    EXPECT_EQ(a->refreshed, QStringList{"cardrefresh"});
    // Still only the earlier word: the server does not dispatch its own word.
    EXPECT_EQ(server->refreshed, QStringList{"vidvrefresh"});

    // The appointment refresh is also carried out at once by its sender, in every role.
    a->node->SendNotification(QStringLiteral("nznrefresh"));
    // Checked with no wait: the sender dispatches nznrefresh synchronously inside
    // SendNotification.
    EXPECT_EQ(a->refreshed, QStringList({"cardrefresh", "nznrefresh"}));
    // b now has three words and the server two, so a's nznrefresh was relayed.
    ASSERT_TRUE(WaitFor([&] { return b->refreshed.size() == 3 && server->refreshed.size() == 2; }));
    Settle();
    // After settling, a still has one nznrefresh: the relay did not echo it back.
    EXPECT_EQ(a->refreshed.count(QStringLiteral("nznrefresh")), 1);
}

TEST_F(NetworkNodeTest, LockQueriesAreAnsweredToTheAskerOnly) {
    auto server = StartServer();
    auto editor = StartClient(*server);
    auto asker = StartClient(*server);
    // A bare socket that never asks, to show whether answers leak to other connections.
    RawClient bystander(server->node->ListeningPort());
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == 3; }));

    editor->node->TakeLock(QStringLiteral("p125"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"p125"}; }));
    // CheckLock waits for the server's answer. The lock table matches whole names, so p12 is free
    // although p125 is held.
    EXPECT_TRUE(asker->node->CheckLock(QStringLiteral("p125")));
    EXPECT_FALSE(asker->node->CheckLock(QStringLiteral("p12")));
    // The server answers from its own table.
    EXPECT_TRUE(server->node->CheckLock(QStringLiteral("p125")));
    EXPECT_GT(asker->node->LastAttempts(), 0);
    ASSERT_EQ(asker->node->Answers().size(), 2);
    // The two answers are kept in the order asked; the first belongs to the p125 query.
    EXPECT_TRUE(asker->node->Answers()[0].endsWith(u"yes"));
    Settle();
    EXPECT_TRUE(bystander.received.isEmpty()) << bystander.received.constData();
    EXPECT_TRUE(editor->node->Answers().isEmpty());
    // A held lock is reported without any message to the user.
    EXPECT_TRUE(prompts.Texts().isEmpty());

    // A raw query with a known token gets exactly the documented answer.
    bystander.Send("check_block040209050705p125");
    ASSERT_TRUE(WaitFor([&] { return bystander.received.size() >= 15; }));
    EXPECT_EQ(bystander.received, "040209050705yes");

    editor->node->ReleaseLock(QStringLiteral("p125"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().isEmpty(); }));
    EXPECT_FALSE(asker->node->CheckLock(QStringLiteral("p125")));
}

TEST_F(NetworkNodeTest, TakenTwiceReleasedOnceAndMessagesJoinedOrCutInTransit) {
    auto server = StartServer();
    auto other = StartClient(*server);
    RawClient raw(server->node->ListeningPort());
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == 2; }));

    // The same lock taken twice from one socket stays one entry, and one release removes it.
    raw.Send("add_blockv7");
    raw.Send("add_blockv7");
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"v7"}; }));
    Settle();
    EXPECT_EQ(server->node->Locks(), QStringList{"v7"});
    raw.Send("rem_blockv7");
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().isEmpty(); }));

    // Two messages in one write: both acted on.
    raw.Send("vidvrefreshadd_blockp3");
    ASSERT_TRUE(WaitFor([&] { return !server->node->Locks().isEmpty() && !other->refreshed.isEmpty(); }));
    EXPECT_EQ(server->refreshed, QStringList{"vidvrefresh"});
    EXPECT_EQ(server->node->Locks(), QStringList{"p3"});
    EXPECT_EQ(other->refreshed, QStringList{"vidvrefresh"});

    // One message over two writes: joined.
    raw.Send("menure");
    // The pause makes the two halves arrive as separate reads.
    Settle();
    raw.Send("fresh");
    ASSERT_TRUE(WaitFor([&] { return other->refreshed.size() == 2; }));
    EXPECT_EQ(server->refreshed, QStringList({"vidvrefresh", "menurefresh"}));

    // Garbage is dropped and costs the server nothing; the connection still works afterwards.
    raw.Send(QByteArray(4 << 20, 'z'));
    raw.Send("nagad");
    // nagad is the third word the server dispatched, after vidvrefresh and menurefresh.
    ASSERT_TRUE(WaitFor([&] { return server->refreshed.size() == 3; }));
    EXPECT_EQ(server->refreshed.last(), "nagad");
}

TEST_F(NetworkNodeTest, LocksOfAClientThatGoesAwayAreReleased) {
    auto server = StartServer();
    auto stays = StartClient(*server);
    auto crashes = StartClient(*server);
    auto raw = std::make_unique<RawClient>(server->node->ListeningPort());
    // Four holders in all: the server itself, two clients and the raw socket.
    server->node->TakeLock(QStringLiteral("p1"));  // the server's own edit
    stays->node->TakeLock(QStringLiteral("v2"));
    crashes->node->TakeLock(QStringLiteral("p5"));
    raw->Send("add_blockv9");
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().size() == 4; }));

    crashes.reset();  // its connection is cut
    // Only the gone client's lock is dropped.
    ASSERT_TRUE(WaitFor([&] { return !server->node->Locks().contains(QStringLiteral("p5")); }));
    raw->socket.abort();
    ASSERT_TRUE(WaitFor([&] { return !server->node->Locks().contains(QStringLiteral("v9")); }));
    // The server's own lock and the staying client's remain.
    EXPECT_EQ(server->node->Locks(), QStringList({"p1", "v2"}));
    EXPECT_EQ(server->node->ConnectedClients(), 1);
    // The count is of live connections, and only the staying client is left.
    EXPECT_EQ(server->node->Status(), "Сервер: під`єднань:1");
    EXPECT_TRUE(server->node->OnlineIcon());
    EXPECT_EQ(server->node->OnlineHint(), "Активних під`єднань: 1");
}

TEST_F(NetworkNodeTest, ClientReconnectsToARestartedServerAndTakesItsLocksAgain) {
    auto server = StartServer();
    const quint16 port = server->node->ListeningPort();
    // Saving the chosen port in the server's settings makes StartNetwork after StopNetwork listen
    // on the same port, where the client will look.
    server->settings.port = port;
    auto client = StartClient(*server);
    // The client's reconnect timer ticks every 5000 ms.
    EXPECT_EQ(client->node->NetTimer->interval(), 5000);
    ASSERT_TRUE(client->node->Status().startsWith(u"Клієнт: під`єднано до "));
    EXPECT_FALSE(client->linkDown);
    EXPECT_TRUE(client->node->OnlineIcon());
    EXPECT_FALSE(client->node->OfflineIcon());
    client->node->TakeLock(QStringLiteral("v4"));
    client->node->TakeLock(QStringLiteral("p8"));
    // v4 is released before the restart, so only p8 is expected back.
    client->node->ReleaseLock(QStringLiteral("v4"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"p8"}; }));

    server->node->StopNetwork();
    QElapsedTimer down;
    down.start();
    // Stopping the server cuts the link; the client notices and marks it down.
    ASSERT_TRUE(WaitFor([&] { return client->linkDown; }));
    EXPECT_TRUE(client->node->OfflineIcon());
    EXPECT_FALSE(client->node->OnlineIcon());
    // Meanwhile every record counts as locked, at once and without a word.
    QElapsedTimer clock;
    clock.start();
    // While the link is down, CheckLock answers locked at once, without asking or warning.
    EXPECT_TRUE(client->node->CheckLock(QStringLiteral("p77")));
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_TRUE(prompts.Texts().isEmpty());
    client->node->SendNotification(QStringLiteral("cardrefresh"));  // dropped without a word

    server->node->StartNetwork();  // the same port again, an empty table
    ASSERT_EQ(server->node->ListeningPort(), port);
    ASSERT_TRUE(WaitFor([&] { return client->node->IsConnected() && !client->linkDown; }));
    // The client is back within one reconnect period plus a second of the link dropping.
    EXPECT_LT(down.elapsed(), NetworkNode::kReconnectMs + 1000) << "back at the reconnect timer's next tick";
    // The restarted server's table was empty, so p8 is there because the client took its held lock
    // again on reconnecting.
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"p8"}; }));
    // The cardrefresh sent while down was not kept to be sent later.
    EXPECT_TRUE(server->refreshed.isEmpty());
    // v4 was released before the drop and is not taken again.
    EXPECT_FALSE(client->node->CheckLock(QStringLiteral("v4")));
}

// A client whose link dropped finds, on reconnecting, that another workstation took the record it
// was editing: it does not take it back (both would edit it), it is told, and releasing it later
// frees nothing of the other's.
TEST_F(NetworkNodeTest, LockTakenElsewhereDuringALinkDropIsNotTakenBack) {
    auto server = StartServer();
    server->settings.port = server->node->ListeningPort();
    auto a = StartClient(*server);
    auto b = StartClient(*server);
    a->node->TakeLock(QStringLiteral("p8"));
    a->node->TakeLock(QStringLiteral("v3"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().size() == 2; }));

    a->node->StopNetwork();  // the link drops; the server lets a's locks go
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().isEmpty(); }));
    EXPECT_FALSE(b->node->CheckLock(QStringLiteral("p8")));
    b->node->TakeLock(QStringLiteral("p8"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"p8"}; }));

    a->node->StartNetwork();
    // On reconnecting, a learns that p8 is held by b and marks it lost instead of taking it.
    ASSERT_TRUE(WaitFor([&] { return a->node->LockLost(QStringLiteral("p8")); }));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks().size() == 2; })) << "v3 was free: taken again";
    Settle();
    EXPECT_EQ(server->node->Locks(), QStringList({"p8", "v3"}));
    EXPECT_FALSE(a->node->LockLost(QStringLiteral("v3")));
    // Only v3 counts as held by a; p8 is no longer among its held locks.
    EXPECT_EQ(a->node->HeldLocks(), QStringList{"v3"});
    // Exactly one message tells the user.
    EXPECT_EQ(prompts.Texts(), QStringList{kLockTakenElsewhere});

    // Releasing the lost p8 must leave b's lock on the server, while releasing v3 frees it.
    a->node->ReleaseLock(QStringLiteral("p8"));  // a's edit ends
    a->node->ReleaseLock(QStringLiteral("v3"));
    ASSERT_TRUE(WaitFor([&] { return server->node->Locks() == QStringList{"p8"}; }));
    Settle();
    EXPECT_EQ(server->node->Locks(), QStringList{"p8"}) << "b still holds its lock";
    EXPECT_FALSE(a->node->LockLost(QStringLiteral("p8")));
}

// The server's name replaces its address in the status once the lookup answers; a node gone before
// the answer leaves nothing behind (LeakSanitizer watches the other tests' ends).
TEST_F(NetworkNodeTest, ClientStatusNamesTheServerOnceItsNameIsKnown) {
    auto server = StartServer();
    auto client = StartClient(*server);
    ASSERT_TRUE(WaitFor([&] { return client->node->Status() == u"Клієнт: під`єднано до localhost"; }))
        << client->node->Status().toStdString();
}

TEST_F(NetworkNodeTest, ClientStatusFollowsItsConnection) {
    // Nobody listens on this port.
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    Station client(Role::Client, deadPort);
    client.node->StartNetwork();
    EXPECT_TRUE(client.node->OfflineIcon());
    ASSERT_TRUE(WaitFor([&] { return client.node->Status().startsWith(u"Клієнт: помилка під`єднання ! "); }));
    // The status ends with the socket error's number, here ConnectionRefusedError as an int.
    EXPECT_EQ(client.node->Status(), "Клієнт: помилка під`єднання ! " +
                                         QString::number(int(QAbstractSocket::ConnectionRefusedError)));
    EXPECT_TRUE(client.linkDown);
    // A refused client keeps its reconnect timer running.
    EXPECT_TRUE(client.node->NetTimer->isActive());

    Station unset(Role::Client, 0);  // no PORT
    unset.node->StartNetwork();
    EXPECT_EQ(unset.node->Status(), "Клієнт: Помилка!");
    EXPECT_TRUE(unset.linkDown);

    auto server = StartServer();
    // A server with no clients yet shows neither icon.
    EXPECT_EQ(server->node->Status(), "Очікування під`єднань...");
    EXPECT_FALSE(server->node->OnlineIcon());
    EXPECT_FALSE(server->node->OfflineIcon());
    auto connected = StartClient(*server);
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == 1; }));
    EXPECT_EQ(server->node->Status(), "Сервер: під`єднань:1");
    connected->node->StopNetwork();
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == 0; }));
    EXPECT_EQ(server->node->Status(), "Сервер: під`єднань:0");
    EXPECT_FALSE(server->node->OnlineIcon());
    EXPECT_FALSE(connected->node->NetTimer->isActive()) << "stopped on purpose: no reconnecting";

    // A client whose server went away.
    auto lost = StartClient(*server);
    server->node->StopNetwork();
    ASSERT_TRUE(WaitFor([&] { return lost->linkDown; }));
    EXPECT_TRUE(lost->node->NetTimer->isActive());
    // Either status is accepted, because the reconnect timer may already have tried and been
    // refused.
    EXPECT_TRUE(lost->node->Status() == "Клієнт: під`єднання відсутнє." ||
                lost->node->Status().startsWith(u"Клієнт: помилка під`єднання ! "))
        << lost->node->Status().toStdString();

    Station nobase(Role::Server);
    // A server whose network base cannot be used names NETBASE in its status and does not listen.
    nobase.node->ReportUnusableBase();
    EXPECT_TRUE(nobase.node->Status().contains(u"NETBASE"));
    EXPECT_EQ(nobase.node->ListeningPort(), 0);
    EXPECT_TRUE(nobase.node->OfflineIcon());
}

TEST_F(NetworkNodeTest, StandAloneKeepsEverythingFreeAndLocal) {
    // StandAlone has no sockets and no lock table, and dispatches only locally.
    Station alone(Role::StandAlone);
    alone.node->StartNetwork();
    EXPECT_EQ(alone.node->ListeningPort(), 0);
    EXPECT_FALSE(alone.node->IsConnected());
    EXPECT_FALSE(alone.node->CheckLock(QStringLiteral("p1")));
    alone.node->TakeLock(QStringLiteral("p1"));
    // Taking a lock records nothing, so the record still reads as free.
    EXPECT_FALSE(alone.node->CheckLock(QStringLiteral("p1")));
    EXPECT_TRUE(alone.node->Locks().isEmpty());
    EXPECT_TRUE(alone.node->HeldLocks().isEmpty());
    alone.node->SendNotification(QStringLiteral("cardrefresh"));
    alone.node->SendNotification(QStringLiteral("nznrefresh"));
    // Only nznrefresh reaches the sender's own windows; cardrefresh is not dispatched.
    EXPECT_EQ(alone.refreshed, QStringList{"nznrefresh"});
    EXPECT_FALSE(alone.linkDown);
    EXPECT_EQ(alone.node->LastAttempts(), 0);
}

// A server that reads queries and answers only when told.
struct SilentServer {
    // Keeps only the latest accepted socket; the QPointer turns null if that socket is deleted.
    SilentServer() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        });
    }
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    QByteArray received;
};

TEST_F(NetworkNodeTest, CheckLockWaitsThreeSecondsThenWarns) {
    SilentServer silent;
    Station client(Role::Client, silent.server.serverPort());
    client.node->StartNetwork();
    ASSERT_TRUE(WaitFor([&] { return client.node->IsConnected(); }));
    // Other events go on while the check waits.
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 100 ms while CheckLock waits. At least 10 ticks in about three seconds shows the
    // wait keeps the event loop running.
    other.start(100);
    QElapsedTimer clock;
    clock.start();
    // With no answer within kAnswerWaitMs, the record counts as locked.
    EXPECT_TRUE(client.node->CheckLock(QStringLiteral("p125")));
    EXPECT_GE(clock.elapsed(), NetworkNode::kAnswerWaitMs - 50);
    EXPECT_LT(clock.elapsed(), NetworkNode::kAnswerWaitMs + 2000);
    EXPECT_GE(ticks, 10);
    EXPECT_GT(client.node->LastAttempts(), 0);
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Зв`язок з мережевою базою даних не встановлено! Ви не можете редагувати дані !"});
    EXPECT_TRUE(silent.received.startsWith("check_block"));
    EXPECT_TRUE(silent.received.endsWith("p125"));
    // 27 bytes: the 11-character check_block, the 12-character token and p125.
    EXPECT_EQ(silent.received.size(), 11 + 12 + 4);
}

TEST_F(NetworkNodeTest, QueriesSharingATokenTakeTheirAnswersInTheOrderAsked) {
    SilentServer silent;
    Station client(Role::Client, silent.server.serverPort());
    client.node->StartNetwork();
    // Also waits for the server's socket, which the readyRead connection below needs.
    ASSERT_TRUE(WaitFor([&] { return client.node->IsConnected() && silent.socket; }));
    // The outer check is still waiting when the inner one asks; the server answers both, in order,
    // once it has both questions: the first is locked, the second free.
    bool inner = true;
    // Runs inside the outer CheckLock's wait, which keeps the event loop going, so both queries
    // are in flight at once.
    QTimer::singleShot(0, [&] { inner = client.node->CheckLock(QStringLiteral("p2")); });
    QObject::connect(silent.socket, &QTcpSocket::readyRead, [&] {
        if (silent.received.count("check_block") < 2) return;
        // A query's token sits right after its 11-character check_block; the second query's
        // follows the last check_block.
        const QByteArray first = silent.received.mid(11, 12);
        const QByteArray second = silent.received.mid(silent.received.lastIndexOf("check_block") + 11, 12);
        // Both answers go in one write, yes for the first and no for the second; each query must
        // take the answer in its own place.
        silent.socket->write(first + "yes" + second + "no");
        silent.socket->flush();
    });
    EXPECT_TRUE(client.node->CheckLock(QStringLiteral("p1")));
    // The inner query, asked second, got no.
    EXPECT_FALSE(inner);
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(NetworkNodeTest, TwentyClientsSendingAThousandWordsEachLoseNothing) {
    constexpr int kClients = 20;
    constexpr int kWords = 1000;
    auto server = StartServer();
    std::vector<std::unique_ptr<Station>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(StartClient(*server));
    ASSERT_TRUE(WaitFor([&] { return server->node->ConnectedClients() == kClients; }));
    const QString words[] = {QStringLiteral("cardrefresh"), QStringLiteral("vidvrefresh"),
                             QStringLiteral("nagad"), QStringLiteral("menurefresh")};

    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < kWords; ++n)
        for (auto& client : clients) client->node->SendNotification(words[n % 4]);
    // Each client gets every other client's words, 19 × 1000 = 19000, while the server dispatches
    // all 20000.
    const int each = (kClients - 1) * kWords;
    // Up to 90 s for delivery, though the time is then required to stay under 60 s.
    const bool all = QTest::qWaitFor(
        [&] {
            if (server->refreshed.size() < kClients * kWords) return false;
            for (auto& client : clients)
                if (client->refreshed.size() < each) return false;
            return true;
        },
        90000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(all) << "server " << server->refreshed.size();
    Settle();
    EXPECT_EQ(server->refreshed.size(), kClients * kWords);
    for (auto& client : clients) {
        EXPECT_EQ(client->refreshed.size(), each);
        // Every fourth word is nagad: 19000 / 4 = 4750 per client.
        EXPECT_EQ(client->refreshed.count(QStringLiteral("nagad")), (kClients - 1) * kWords / 4);
    }
    EXPECT_LT(elapsed, 60000);
    std::printf("%d clients x %d words relayed in %lld ms\n", kClients, kWords, qlonglong(elapsed));
}

}  // namespace
}  // namespace orvex
