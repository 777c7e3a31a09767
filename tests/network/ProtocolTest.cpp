/*
 * Checks the text protocol of the workstation network: the request token built from a moment, the
 * exact bytes of each message, and how MessageReader cuts a byte stream back into messages across
 * arbitrary read boundaries while counting what it holds and what it throws away. It also checks
 * LockTable's bookkeeping of which holder owns each locked identifier. Every test builds fresh
 * objects, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "network/Protocol.h"

namespace orvex {
namespace {

// The token is month, day, hour, minute, second and tenths of a second, two digits each. The
// tenths are rounded half to even and never carried into the seconds: 460 ms is 4.6 tenths, giving
// 05, while 450 and 550 give 04 and 06. 950 ms gives 10 with the seconds still 07, and 12/31
// 23:59:59.999 ends in 5910 instead of rolling the day.
TEST(ProtocolTest, RequestTokenRoundsTheTenthsHalfToEven) {
    const struct {
        int month, day, hour, minute, second, ms;
        const char* token;
    } cases[] = {
        {4, 2, 9, 5, 7, 460, "040209050705"},   {4, 2, 9, 5, 7, 449, "040209050704"},
        {4, 2, 9, 5, 7, 450, "040209050704"},   {4, 2, 9, 5, 7, 550, "040209050706"},
        {4, 2, 9, 5, 7, 50, "040209050700"},    {4, 2, 9, 5, 7, 150, "040209050702"},
        {4, 2, 9, 5, 7, 949, "040209050709"},   {4, 2, 9, 5, 7, 950, "040209050710"},
        {12, 31, 23, 59, 59, 999, "123123595910"}, {1, 1, 0, 0, 0, 0, "010100000000"},
    };
    for (const auto& c : cases) {
        // The year is fixed because all twelve digits of the token are taken by month through
        // tenths.
        const QDateTime moment(QDate(2007, c.month, c.day), QTime(c.hour, c.minute, c.second, c.ms));
        // Streaming the milliseconds names the failing row.
        EXPECT_EQ(RequestToken(moment), QString::fromLatin1(c.token)) << c.ms;
    }
}

// Messages are plain concatenations with no separator or length prefix, so the reader has to find
// where each one ends from its content alone.
TEST(ProtocolTest, MessagesAreTheDocumentedBytes) {
    EXPECT_EQ(LockQueryMessage(QStringLiteral("040209050705"), QStringLiteral("p125")),
              "check_block040209050705p125");
    EXPECT_EQ(LockTakeMessage(QStringLiteral("v7")), "add_blockv7");
    EXPECT_EQ(LockReleaseMessage(QStringLiteral("v7")), "rem_blockv7");
    EXPECT_EQ(LockAnswerMessage(QStringLiteral("040209050705"), true), "040209050705yes");
    EXPECT_EQ(LockAnswerMessage(QStringLiteral("040209050705"), false), "040209050705no");
    for (const char* word : {"cardrefresh", "nznrefresh", "vidvrefresh", "nagad", "menurefresh"})
        EXPECT_TRUE(IsNotificationWord(QString::fromLatin1(word)));
    // A complete answer message is still not a notification word.
    EXPECT_FALSE(IsNotificationWord(QStringLiteral("040209050705no")));
}

// Renders a parsed message as one short line, so each case can list the expected sequence as
// strings; the final return is reached only for a kind outside the switch.
QString Describe(const Message& m) {
    switch (m.kind) {
    case Message::Notification:
        return m.word;
    case Message::LockQuery:
        return "query " + m.token + u' ' + m.identifier;
    case Message::LockTake:
        return "take " + m.identifier;
    case Message::LockRelease:
        return "release " + m.identifier;
    case Message::LockAnswer:
        return "answer " + m.token + (m.locked ? QStringLiteral(" yes") : QStringLiteral(" no"));
    }
    return {};
}

// Each case feeds its reads in order to one fresh reader. Pending is the number of bytes still
// held for an unfinished message after the last read; dropped is the total number of bytes
// discarded because they start no known message. For example, xx#cardrefresh!! drops 3 + 2 = 5
// bytes and still yields cardrefresh, while cardrefreshvidv yields one word and keeps the 4 bytes
// of vidv.
TEST(ProtocolTest, ReaderSplitsJoinedMessagesAndJoinsCutOnes) {
    const struct {
        std::vector<const char*> reads;
        std::vector<const char*> messages;
        int pending;
        int dropped;
    } cases[] = {
        {{"cardrefresh"}, {"cardrefresh"}, 0, 0},
        {{"nznrefreshvidvrefreshnagadmenurefresh"}, {"nznrefresh", "vidvrefresh", "nagad", "menurefresh"}, 0, 0},
        {{"check_block040209050705p125add_blockv7rem_blockp3"},
         {"query 040209050705 p125", "take v7", "release p3"}, 0, 0},
        {{"add_blockp125nagad"}, {"take p125", "nagad"}, 0, 0},
        {{"add_blockhello"}, {"take hello"}, 0, 0},
        {{"040209050705yes040209050706no"}, {"answer 040209050705 yes", "answer 040209050706 no"}, 0, 0},
        // Cuts anywhere before the closing identifier wait for the rest.
        {{"vidvre", "fresh"}, {"vidvrefresh"}, 0, 0},
        {{"n", "agad"}, {"nagad"}, 0, 0},
        {{"check_bl", "ock0402", "09050705p125"}, {"query 040209050705 p125"}, 0, 0},
        {{"add_block", "v7"}, {"take v7"}, 0, 0},
        {{"040209050705y", "es"}, {"answer 040209050705 yes"}, 0, 0},
        {{"cardrefreshvidv"}, {"cardrefresh"}, 4, 0},
        // Bytes that begin nothing known go; what follows them is still read.
        {{"xx#cardrefresh!!"}, {"cardrefresh"}, 0, 5},
        {{"cardnagad"}, {"nagad"}, 0, 4},
        {{"check_block0402x9050705p"}, {}, 0, 24},
        {{"040209050705maybe"}, {}, 0, 17},
    };
    // An identifier after add_block, or after check_block and its token, ends at the end of a read
    // or where a known message starts, as add_blockp125nagad shows. A cut inside a fixed word or a
    // token waits for the next read instead.
    for (const auto& c : cases) {
        // The first read labels any failure from this case.
        SCOPED_TRACE(c.reads.front());
        MessageReader reader;
        QStringList got;
        for (const char* read : c.reads)
            for (const Message& m : reader.Read(QByteArray(read))) got << Describe(m);
        QStringList expected;
        for (const char* m : c.messages) expected << QString::fromLatin1(m);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(reader.Pending(), c.pending);
        EXPECT_EQ(reader.Dropped(), c.dropped);
    }
}

// Floods one reader in 64 KiB reads with input that never completes a message, and checks after
// each read that the held bytes stay within kMaxPending. The final nagad shows that the reader
// still parses after discarding all of it.
TEST(ProtocolTest, ReaderKeepsItsBufferSmallWhateverComes) {
    MessageReader reader;
    // Megabytes of letters, an endless identifier and digits that never become an answer.
    const QByteArray floods[] = {QByteArray(1 << 20, 'a'), "add_block" + QByteArray(1 << 20, 'q'),
                                 QByteArray(1 << 20, '7'), "check_block040209050705" + QByteArray(300, 'p')};
    for (const QByteArray& flood : floods) {
        for (qsizetype at = 0; at < flood.size(); at += 65536) {
            // None of these floods may produce a message, not even the endless identifier after
            // add_block.
            EXPECT_TRUE(reader.Read(flood.mid(at, 65536)).isEmpty());
            EXPECT_LE(reader.Pending(), MessageReader::kMaxPending);
        }
    }
    const QList<Message> after = reader.Read("nagad");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].word, "nagad");
}

// Take keeps one entry per identifier, Release of an absent identifier does nothing, and
// ReleaseAllOf removes every entry of one holder and returns how many it removed. Identifiers
// keeps taking order, so v7 taken again after its release moves behind p1.
TEST(ProtocolTest, LockTableHoldsEachIdentifierOnceAndLetsAHolderGo) {
    LockTable table;
    table.Take(QStringLiteral("v7"), 1);
    // A second take of a held identifier adds no entry, as the list checked below shows.
    table.Take(QStringLiteral("v7"), 2);
    table.Take(QStringLiteral("p125"), 2);
    // kServer is a holder of its own, untouched when holders 1 and 2 are released.
    table.Take(QStringLiteral("p1"), LockTable::kServer);
    EXPECT_EQ(table.Identifiers(), QStringList({"v7", "p125", "p1"}));
    table.Release(QStringLiteral("v7"));
    EXPECT_FALSE(table.Contains(QStringLiteral("v7")));
    table.Release(QStringLiteral("v7"));  // absent: nothing
    table.Take(QStringLiteral("v7"), 1);
    // Only p125 still belongs to holder 2, because v7 was released and then retaken by holder 1.
    EXPECT_EQ(table.ReleaseAllOf(2), 1);
    EXPECT_EQ(table.Identifiers(), QStringList({"p1", "v7"}));
    EXPECT_EQ(table.ReleaseAllOf(1), 1);
    EXPECT_EQ(table.Identifiers(), QStringList({"p1"}));
}

}  // namespace
}  // namespace orvex
