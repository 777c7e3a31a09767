// Workstations of a practice whose database is on a PostgreSQL server, all in this process, each
// with its own session on the executable's test cluster.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "core/db/Database.h"
#include "network/ServerNetwork.h"
#include "support/Engines.h"
#include "support/ProgramFolder.h"
#include "support/ServerCluster.h"

namespace orvex {
namespace {

constexpr int kWaitMs = 10000;

// One workstation: its link flag, its network service and the words it refreshed on.
struct Station {
    explicit Station(const QString& conninfo, Database* db = nullptr) {
        net = std::make_unique<ServerNetwork>(conninfo, &linkDown, db);
        net->dispatch = [this](const QString& word) { refreshed << word; };
        net->StartNetwork();
    }
    bool linkDown = true;
    std::unique_ptr<ServerNetwork> net;
    QStringList refreshed;
};

class ServerNetworkTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ORVEX_OPEN_ON(holder, Engine::PostgreSQL, db, Path(QStringLiteral("data/data.base")));
    }
    std::unique_ptr<Station> Start(Database* database = nullptr) {
        auto station = std::make_unique<Station>(holder.ConnInfo(), database);
        EXPECT_TRUE(station->net->IsConnected()) << station->net->Status().toStdString();
        EXPECT_FALSE(station->linkDown);
        return station;
    }
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
    // Lets whatever is on its way arrive.
    static void Settle() { QTest::qWait(300); }

    test::EngineDatabase holder;
    Database db;  // closed before the holder drops its database
};

TEST(ServerNetworkKeys, EveryRecordHasItsOwnStableKey) {
    const struct {
        const char* identifier;
        qint64 key;
    } cases[] = {
        {"p125", (qint64{0x4F56'0070} << 32) | 125},
        {"v125", (qint64{0x4F56'0076} << 32) | 125},
        {"p0", qint64{0x4F56'0070} << 32},
        {"v4294967295", (qint64{0x4F56'0076} << 32) | 0xFFFF'FFFFLL},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerNetwork::LockKey(QString::fromLatin1(c.identifier)), c.key) << c.identifier;
    // Texts that are not a record's identifier never meet a record's key, and stay apart.
    for (const char* other : {"p4294967296", "P125", "p12a", "", "Тест"}) {
        const qint64 key = ServerNetwork::LockKey(QString::fromUtf8(other));
        EXPECT_EQ(key >> 48, 0x4F57) << other;
        EXPECT_GT(key, 0) << other;
    }
    EXPECT_NE(ServerNetwork::LockKey(QStringLiteral("P125")), ServerNetwork::LockKey(QStringLiteral("p12a")));
}

TEST_F(ServerNetworkTest, WordsReachEveryOtherWorkstationButNeverTheSender) {
    auto a = Start();
    auto b = Start();
    auto c = Start();
    EXPECT_EQ(a->net->OtherWorkstations(), 2);

    a->net->SendNotification(QStringLiteral("cardrefresh"));
    b->net->SendNotification(QStringLiteral("nznrefresh"));
    ASSERT_TRUE(WaitFor([&] { return c->refreshed.size() == 2 && a->refreshed.size() == 1; }));
    Settle();
    // The appointment refresh runs on its sender at once, and only once.
    EXPECT_EQ(a->refreshed, QStringList{QStringLiteral("nznrefresh")});
    EXPECT_EQ(b->refreshed, (QStringList{QStringLiteral("nznrefresh"), QStringLiteral("cardrefresh")}));
    EXPECT_EQ(c->refreshed, (QStringList{QStringLiteral("cardrefresh"), QStringLiteral("nznrefresh")}));
}

TEST_F(ServerNetworkTest, AWordSentInsideATransactionGoesOutWithItsCommitOnly) {
    auto a = Start(&db);
    auto b = Start();

    db.ExecNative(QStringLiteral("BEGIN"));
    a->net->SendNotification(QStringLiteral("vidvrefresh"));
    Settle();
    EXPECT_TRUE(b->refreshed.isEmpty());
    db.ExecNative(QStringLiteral("COMMIT"));
    ASSERT_TRUE(WaitFor([&] { return b->refreshed.size() == 1; }));

    db.ExecNative(QStringLiteral("BEGIN"));
    a->net->SendNotification(QStringLiteral("nagad"));
    db.ExecNative(QStringLiteral("ROLLBACK"));
    a->net->SendNotification(QStringLiteral("menurefresh"));
    ASSERT_TRUE(WaitFor([&] { return b->refreshed.size() == 2; }));
    Settle();
    EXPECT_EQ(b->refreshed, (QStringList{QStringLiteral("vidvrefresh"), QStringLiteral("menurefresh")}));
    EXPECT_TRUE(a->refreshed.isEmpty());
}

TEST_F(ServerNetworkTest, ALockIsSeenByTheOthersAndGoesWithItsHoldersSession) {
    auto a = Start();
    auto b = Start();
    QSignalSpy lostOnB(b->net.get(), &ServerNetwork::lockLost);

    a->net->TakeLock(QStringLiteral("p125"));
    a->net->TakeLock(QStringLiteral("p125"));  // taken once, however often asked
    EXPECT_TRUE(b->net->CheckLock(QStringLiteral("p125")));
    EXPECT_FALSE(a->net->CheckLock(QStringLiteral("p125")));  // its own edit
    EXPECT_FALSE(b->net->CheckLock(QStringLiteral("v125")));
    EXPECT_FALSE(b->net->CheckLock(QStringLiteral("p12")));

    // Taken between another's check and take: the later edit is the one not saved.
    b->net->TakeLock(QStringLiteral("p125"));
    EXPECT_TRUE(b->net->LockLost(QStringLiteral("p125")));
    EXPECT_EQ(lostOnB.count(), 1);
    b->net->ReleaseLock(QStringLiteral("p125"));  // frees nothing of a's
    EXPECT_TRUE(b->net->CheckLock(QStringLiteral("p125")));

    a->net->ReleaseLock(QStringLiteral("p125"));
    EXPECT_FALSE(b->net->CheckLock(QStringLiteral("p125")));

    // A workstation that dies holding a lock: the server ends its session and the lock with it.
    a->net->TakeLock(QStringLiteral("v7"));
    EXPECT_TRUE(b->net->CheckLock(QStringLiteral("v7")));
    a.reset();
    EXPECT_TRUE(WaitFor([&] { return !b->net->CheckLock(QStringLiteral("v7")); }));
    b->net->TakeLock(QStringLiteral("v7"));
    EXPECT_FALSE(b->net->LockLost(QStringLiteral("v7")));
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(ServerNetworkTest, AfterALostSessionAFreeLockIsTakenBackAndATakenOneIsNotStolen) {
    auto a = Start();
    auto b = Start();
    QSignalSpy lostOnA(a->net.get(), &ServerNetwork::lockLost);
    a->net->TakeLock(QStringLiteral("p1"));
    a->net->TakeLock(QStringLiteral("v2"));
    ASSERT_TRUE(b->net->CheckLock(QStringLiteral("v2")));

    ASSERT_TRUE(test::ServerCluster::Get().Admin(
        QStringLiteral("SELECT pg_terminate_backend(%1)").arg(a->net->SessionPid())));
    ASSERT_TRUE(WaitFor([&] { return a->linkDown; }));
    EXPECT_FALSE(a->net->IsConnected());
    EXPECT_TRUE(a->net->CheckLock(QStringLiteral("p99")));  // nothing may be edited meanwhile
    a->net->NetTimer->stop();  // held back until the other workstation has taken its lock

    ASSERT_TRUE(WaitFor([&] { return !b->net->CheckLock(QStringLiteral("v2")); }));
    b->net->TakeLock(QStringLiteral("v2"));
    ASSERT_FALSE(b->net->LockLost(QStringLiteral("v2")));

    a->net->NetTimer->start(50);
    ASSERT_TRUE(WaitFor([&] { return a->net->IsConnected(); }));
    EXPECT_FALSE(a->linkDown);
    EXPECT_TRUE(b->net->CheckLock(QStringLiteral("p1")));
    EXPECT_TRUE(a->net->LockLost(QStringLiteral("v2")));
    EXPECT_FALSE(a->net->LockLost(QStringLiteral("p1")));
    ASSERT_EQ(lostOnA.count(), 1);
    EXPECT_EQ(lostOnA.at(0).at(0).toString(), QStringLiteral("v2"));
    EXPECT_EQ(prompts.Texts(), QStringList{kLockTakenElsewhere});
    EXPECT_EQ(a->net->HeldLocks(), QStringList{QStringLiteral("p1")});

    // The edit that lost its lock ends; the other workstation keeps editing.
    a->net->ReleaseLock(QStringLiteral("v2"));
    EXPECT_TRUE(a->net->CheckLock(QStringLiteral("v2")));
    EXPECT_FALSE(b->net->CheckLock(QStringLiteral("v2")));

    // And the words flow again both ways.
    b->net->SendNotification(QStringLiteral("cardrefresh"));
    EXPECT_TRUE(WaitFor([&] { return a->refreshed == QStringList{QStringLiteral("cardrefresh")}; }));
}

TEST_F(ServerNetworkTest, NoServerMeansLinkDownAndEveryRecordLocked) {
    ServerNetwork net(QStringLiteral("host=/nonexistent-orvex dbname=none connect_timeout=1"));
    net.StartNetwork();
    EXPECT_TRUE(net.LinkDown());
    EXPECT_FALSE(net.IsConnected());
    EXPECT_TRUE(net.NetTimer->isActive());
    EXPECT_TRUE(net.CheckLock(QStringLiteral("p1")));
    net.SendNotification(QStringLiteral("cardrefresh"));  // dropped, without a message
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

}  // namespace
}  // namespace orvex
