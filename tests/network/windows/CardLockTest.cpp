// A card edited on one workstation is refused on another, through a real server on loopback.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "core/Fmt.h"
#include "core/db/RowSet.h"
#include "network/NetworkNode.h"
#include "patients/CardPage.h"
#include "patients/TKartForm.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

// A workstation without windows: its node reads settings through the lambda, records each word it
// receives and starts networking at once. A server is given port 0, and clients then connect to
// its ListeningPort.
struct Station {
    explicit Station(Role role, quint16 port = 0) {
        settings = {role, QStringLiteral("127.0.0.1"), port};
        node = std::make_unique<NetworkNode>(linkDown, [this] { return settings; });
        node->dispatch = [this](const QString& word) { refreshed << word; };
        node->StartNetwork();
    }
    NetSettings settings;
    // Handed to the node by reference; node is declared after it, so node is destroyed first and
    // never outlives the flag.
    bool linkDown = true;
    std::unique_ptr<NetworkNode> node;
    QStringList refreshed;
};

class CardLockTest : public test::WindowTest {};

TEST_F(CardLockTest, ACardEditedElsewhereCannotBeEditedUntilItIsSaved) {
    Station server(Role::Server);
    Station colleague(Role::Client, server.node->ListeningPort());
    // This workstation: a client of the same server.
    const NetSettings mine{Role::Client, QStringLiteral("127.0.0.1"), server.node->ListeningPort()};
    // The window context owns this workstation's node, and self keeps a plain pointer to it after
    // the move.
    auto node = std::make_unique<NetworkNode>(ctx.serverLinkDown, [mine] { return mine; });
    NetworkNode* self = node.get();
    ctx.network = std::move(node);
    ctx.serverLinkDown = true;
    self->StartNetwork();
    // Both clients must be connected before any lock is taken, so the lock messages below have a
    // link to travel over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return self->IsConnected() && colleague.node->IsConnected(); }, 10000));

    OpenDatabase();
    // Patient 5 is the card whose lock identifier is p5.
    ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(5,%1,-1,#4/2/2007#,0)")
                    .arg(SqlText(QStringLiteral("Бойко Марія"))));
    CreateWindows(ctx);
    ctx.user = {QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};
    TKartForm& kart = *windows.kart;
    kart.show();
    auto* field = qobject_cast<QLineEdit*>(kart.ui.card->ui.cardFields[0]);
    ASSERT_NE(field, nullptr);

    // The colleague is editing the card: typing here starts no edit.
    colleague.node->TakeLock(QStringLiteral("p5"));
    // Taking the lock is asynchronous, so the server's table is awaited; typing before the lock
    // arrives would find the card free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.node->Locks() == QStringList{"p5"}; }, 10000));
    Type(field, QStringLiteral("Біль"));
    // The refused edit leaves the record browsing and the field empty.
    EXPECT_EQ(kart.patients().state(), RowSet::State::Browse);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(prompts.Texts().isEmpty()) << "refused without a word";

    // The colleague saves: the card is free, and this edit holds it in turn.
    colleague.node->ReleaseLock(QStringLiteral("p5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.node->Locks().isEmpty(); }, 10000));
    // Now the edit starts here, and its lock reaches the server asynchronously, so the table is
    // awaited.
    Type(field, QStringLiteral("Біль"));
    EXPECT_EQ(kart.patients().state(), RowSet::State::Edit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.node->Locks() == QStringList{"p5"}; }, 10000));
    // Seen from the colleague, the card is now locked.
    EXPECT_TRUE(colleague.node->CheckLock(QStringLiteral("p5")));

    // Saving releases p5 and sends cardrefresh, which reaches both the colleague and the server.
    kart.SaveChanges();
    ASSERT_TRUE(QTest::qWaitFor([&] { return colleague.refreshed.contains(u"cardrefresh"); }, 10000));
    EXPECT_TRUE(server.node->Locks().isEmpty());
    EXPECT_TRUE(server.refreshed.contains(u"cardrefresh"));
    EXPECT_FALSE(colleague.node->CheckLock(QStringLiteral("p5")));
    kart.hide();
}

}  // namespace
}  // namespace orvex
