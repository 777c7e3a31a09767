#include "network/ServerNetwork.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include "core/Errors.h"
#include "core/Prompt.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "network/NetworkNode.h"

namespace orvex {

const QString ServerNetwork::kChannel = QStringLiteral("orvex_refresh");
const QString ServerNetwork::kApplication = QStringLiteral("Orvex");

namespace {

// The high half of every key says that the lock is this program's; the next byte is the kind of
// record ('p', 'v'), the low half the record's number.
constexpr qint64 kRecordKeys = 0x4F56'0000;
constexpr qint64 kOtherKeys = 0x4F57'0000;

// The sender's id, a blank and the word.
QString Payload(const QString& id, const QString& word) {
    return id + u' ' + word;
}

}  // namespace

qint64 ServerNetwork::LockKey(const QString& identifier) {
    static const QRegularExpression record(QStringLiteral("^([a-z])([0-9]{1,10})$"));
    const QRegularExpressionMatch m = record.match(identifier);
    if (m.hasMatch()) {
        bool ok = false;
        const qint64 number = m.captured(2).toLongLong(&ok);
        if (ok && number <= 0xFFFF'FFFFLL) return ((kRecordKeys | m.captured(1).at(0).unicode()) << 32) | number;
    }
    // Any other text (the debug panel takes any): 48 bits of its digest, kept apart from the records.
    const QByteArray digest = QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha256);
    qint64 bits = 0;
    for (int i = 0; i < 6; ++i) bits = (bits << 8) | static_cast<unsigned char>(digest[i]);
    return ((kOtherKeys | (bits >> 32)) << 32) | (bits & 0xFFFF'FFFFLL);
}

ServerNetwork::ServerNetwork(const QString& conninfo, bool* serverLinkDown, Database* database, QObject* parent)
    : QObject(parent),
      m_conninfo(conninfo),
      m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_linkDown(serverLinkDown ? serverLinkDown : &m_ownLinkDown),
      m_database(database) {
    NetTimer = new QTimer(this);
    NetTimer->setInterval(kReconnectMs);
    connect(NetTimer, &QTimer::timeout, this, [this] {
        if (IsConnected())
            NetTimer->stop();
        else
            StartNetwork();
    });
}

ServerNetwork::~ServerNetwork() {
    NetTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
}

bool ServerNetwork::IsConnected() const {
    return m_listener && m_listener->Connected();
}

int ServerNetwork::SessionPid() const {
    return IsConnected() ? m_listener->SessionPid() : 0;
}

int ServerNetwork::OtherWorkstations() const {
    if (!IsConnected()) return 0;
    try {
        return m_listener->OtherSessions(kApplication);
    } catch (const DbError&) {
        return 0;
    }
}

void ServerNetwork::SetStatus(const QString& text) {
    m_status = text;
    Q_EMIT stateChanged();
}

void ServerNetwork::StartNetwork() {
    if (IsConnected()) return;
    if (Connect()) {
        NetTimer->stop();
        return;
    }
    NetTimer->start();
}

bool ServerNetwork::Connect() {
    delete m_notifier;
    m_notifier = nullptr;
    m_listener.reset();
    try {
        auto listener = std::make_unique<ServerListener>(m_conninfo, kApplication);
        listener->Listen(kChannel);
        m_listener = std::move(listener);
    } catch (const DbError& e) {
        // Never shown as a message: the status says it, and the timer tries again.
        m_listener.reset();
        *m_linkDown = true;
        SetStatus(QStringLiteral("Сервер бази даних: під`єднання відсутнє. ") + e.text());
        return false;
    }
    m_notifier = new QSocketNotifier(qintptr(m_listener->Socket()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ServerNetwork::Readable);
    *m_linkDown = false;
    SetStatus(QStringLiteral("Сервер бази даних: під`єднано."));
    Retake();
    return IsConnected();
}

void ServerNetwork::StopNetwork() {
    NetTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
    m_listener.reset();
    SetStatus(QStringLiteral("Сервер бази даних: під`єднання закрито."));
}

void ServerNetwork::LinkLost() {
    // The notifier goes first: the session's socket is closed with it.
    delete m_notifier;
    m_notifier = nullptr;
    m_listener.reset();
    *m_linkDown = true;
    SetStatus(QStringLiteral("Сервер бази даних: під`єднання відсутнє."));
    NetTimer->start();
}

// What this workstation was editing is taken again, each with a check: a lock another workstation
// took while the session was gone stays its own, and the edit here is told it will not be saved.
void ServerNetwork::Retake() {
    QStringList lost;
    try {
        for (const QString& identifier : std::as_const(m_held))
            if (!m_listener->TryLock(LockKey(identifier))) lost << identifier;
    } catch (const DbError&) {
        LinkLost();
        return;
    }
    for (const QString& identifier : std::as_const(lost)) {
        m_held.removeAll(identifier);
        if (!m_lost.contains(identifier)) m_lost.append(identifier);
    }
    const QPointer<ServerNetwork> self(this);
    for (const QString& identifier : std::as_const(lost)) {
        Q_EMIT lockLost(identifier);
        if (!self) return;
    }
    if (!lost.isEmpty()) ShowWarning(kLockTakenElsewhere);
}

void ServerNetwork::Readable() {
    if (!m_listener) return;
    // Read once; the words are delivered after, as nothing here may wait on the loop.
    Deliver();
}

void ServerNetwork::Deliver() {
    if (!m_listener) return;
    QList<ServerListener::Notification> received;
    try {
        received = m_listener->Receive();
    } catch (const DbError&) {
        LinkLost();
        return;
    }
    const QPointer<ServerNetwork> self(this);
    for (const ServerListener::Notification& n : std::as_const(received)) {
        if (n.channel != kChannel) continue;
        const QString sender = n.payload.section(u' ', 0, 0);
        const QString word = n.payload.section(u' ', 1);
        if (sender == m_id || word.isEmpty()) continue;  // never back to its sender
        if (dispatch) dispatch(word);
        if (!self || !m_listener) return;
    }
}

void ServerNetwork::SendNotification(const QString& word) {
    const QString payload = Payload(m_id, word);
    try {
        if (m_database && m_database->IsOpen() && m_database->engine() == Engine::PostgreSQL) {
            // On the program's own connection: inside a transaction it goes out at the commit.
            m_database->QueryNative(QStringLiteral("SELECT pg_notify(?, ?)"), {kChannel, payload});
        } else if (IsConnected()) {
            m_listener->Notify(kChannel, payload);
        }
    } catch (const DbError&) {
        // Dropped, as a word without a link always is; a lost session is found by its own socket.
    }
    // The sender's own appointment views follow at once; other words need no local refresh.
    if (word == kAppointmentRefresh && dispatch) dispatch(word);
    // Words that came in while this one was sent wait in the session, not on its socket.
    QMetaObject::invokeMethod(this, &ServerNetwork::Deliver, Qt::QueuedConnection);
}

bool ServerNetwork::CheckLock(const QString& identifier) {
    if (*m_linkDown || !IsConnected()) return true;
    bool held = true;
    try {
        held = m_listener->HeldElsewhere(LockKey(identifier));
    } catch (const DbError&) {
        LinkLost();
        return true;
    }
    QMetaObject::invokeMethod(this, &ServerNetwork::Deliver, Qt::QueuedConnection);
    return held;
}

void ServerNetwork::TakeLock(const QString& identifier) {
    if (m_held.contains(identifier)) return;  // a session lock taken twice would need two releases
    m_lost.removeAll(identifier);
    // Kept while the link is down too, to be taken (with a check) when it is back.
    m_held.append(identifier);
    if (!IsConnected()) return;
    bool taken = true;
    try {
        taken = m_listener->TryLock(LockKey(identifier));
    } catch (const DbError&) {
        LinkLost();
        return;
    }
    QMetaObject::invokeMethod(this, &ServerNetwork::Deliver, Qt::QueuedConnection);
    if (taken) return;
    // Another workstation took it between the check and this: its edit wins, this one is not saved.
    m_held.removeAll(identifier);
    m_lost.append(identifier);
    Q_EMIT lockLost(identifier);
}

void ServerNetwork::ReleaseLock(const QString& identifier) {
    // A lost lock belongs to the other workstation: releasing it would free that one's edit.
    if (m_lost.removeAll(identifier) > 0) return;
    if (m_held.removeAll(identifier) == 0 || !IsConnected()) return;
    try {
        m_listener->Unlock(LockKey(identifier));
    } catch (const DbError&) {
        LinkLost();  // the session is gone, and its locks with it
        return;
    }
    QMetaObject::invokeMethod(this, &ServerNetwork::Deliver, Qt::QueuedConnection);
}

std::unique_ptr<Network> MakeNetwork(Database& database, bool& serverLinkDown, const QString& serverConnInfo) {
    if (database.IsOpen() && database.engine() == Engine::PostgreSQL) {
        auto network = std::make_unique<ServerNetwork>(serverConnInfo, &serverLinkDown, &database);
        network->StartNetwork();
        return network;
    }
    return std::make_unique<NetworkNode>(serverLinkDown);
}

}  // namespace orvex
