#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvex {

// The notification and lock protocol between workstations: short ASCII texts, each written in one
// send, with no terminator and no length. Because TCP may deliver several of them in one read, or
// one of them over two reads, a receiver splits what it reads by the known forms of the messages.

// The token that pairs a lock query with its answer: month, day, hour, minute, second as two digits
// each, then the tenths of the second rounded (ties to even) as "00" to "10". 2 April 09:05:07.460
// gives "040209050705".
QString RequestToken(const QDateTime& moment);

// Whether the text is one of the five notification words.
bool IsNotificationWord(const QString& text);

// The messages as they go on the wire.
QByteArray LockQueryMessage(const QString& token, const QString& identifier);  // "check_block"…
QByteArray LockTakeMessage(const QString& identifier);                         // "add_block"…
QByteArray LockReleaseMessage(const QString& identifier);                      // "rem_block"…
QByteArray LockAnswerMessage(const QString& token, bool locked);               // token + "yes"/"no"

struct Message {
    enum Kind { Notification, LockQuery, LockTake, LockRelease, LockAnswer };
    Kind kind = Notification;
    QString word;        // Notification
    QString token;       // LockQuery, LockAnswer
    QString identifier;  // LockQuery, LockTake, LockRelease
    bool locked = false; // LockAnswer
    QByteArray text;     // the message as it came
};

// Splits what one connection delivers into its messages. A message cut at the end of a read waits
// in a small buffer for the rest; bytes that begin no known message are dropped, so the buffer
// never holds more than one unfinished message however much a peer sends.
//
// An identifier (a letter and a number, "p125", or any run of letters followed by digits) has no
// end mark of its own: it ends where a character that cannot continue it follows, or where the read
// ends. The rest of a message cut inside its closing identifier therefore cannot be told from a
// message of its own; every other cut is joined.
class MessageReader {
public:
    static constexpr int kMaxIdentifier = 40;
    static constexpr int kMaxPending = 64;

    // The complete messages the new bytes finish, in order.
    QList<Message> Read(const QByteArray& bytes);

    int Pending() const { return int(m_pending.size()); }
    qint64 Dropped() const { return m_dropped; }  // bytes that began no message

private:
    QByteArray m_pending;
    qint64 m_dropped = 0;
};

// The server's lock table: identifiers being edited, each held once, with the connection that took
// it (0 for the server's own edits), so a workstation that goes away lets go of its locks.
class LockTable {
public:
    using Holder = quint64;
    static constexpr Holder kServer = 0;

    bool Contains(const QString& identifier) const;
    void Take(const QString& identifier, Holder holder);  // no change when already held
    void Release(const QString& identifier);              // no change when absent
    int ReleaseAllOf(Holder holder);                      // the number of locks let go
    QStringList Identifiers() const;                      // in the order taken
    int Count() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString identifier;
        Holder holder;
    };
    QList<Entry> m_entries;
};

}  // namespace orvex
