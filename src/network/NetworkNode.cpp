/*
 * Runs the workstation's lock and notification network over TCP in one of three roles read from
 * the workstation settings. Stand-alone does nothing. A server listens, keeps the lock table and
 * relays notifications between its clients. A client connects to the server and asks it about
 * locks. StartNetwork closes whatever ran before and starts the current role; a failed or lost
 * client connection starts NetTimer, whose ticks call StartNetwork until a connection is made. On
 * a client, CheckLock sends a query and waits in a nested event loop while ClientRead matches
 * answers to queries by token through Answered.
 */
#include "network/NetworkNode.h"

#include <QNetworkInterface>

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"

namespace orvex {
namespace {

const QString kNoAnswer =
    QStringLiteral("Зв`язок з мережевою базою даних не встановлено! Ви не можете редагувати дані !");

// Keep-alive lets TCP notice a peer that vanished without closing the connection.
void Tune(QTcpSocket* socket) {
    // Lock queries are single small messages answered at once: no waiting to fill a segment.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

}  // namespace

NetSettings WorkstationNetSettings() {
    const QString s =
        ReadSettingsGroup(WorkstationSettingsPath(), QStringLiteral("NETWORK;SERVER;HOST;PORT;"));
    NetSettings n;
    // A role is set only when NETWORK is "1". Then SERVER "1" makes a server, and any other value
    // makes a client.
    if (GetSettingText(QStringLiteral("NETWORK"), s) == u"1")
        n.role = GetSettingText(QStringLiteral("SERVER"), s) == u"1" ? Role::Server : Role::Client;
    n.host = GetSettingText(QStringLiteral("HOST"), s).trimmed();
    const int port = GetSettingInt(QStringLiteral("PORT"), s);
    // Ports outside 1..65535 become 0, which a client treats as an error: PORT=70000 gives 0.
    n.port = port > 0 && port <= 65535 ? quint16(port) : 0;
    return n;
}

// The link-down flag is a reference to a bool owned by the caller, so other code reads what the
// node writes. The role is read once here and again at each StartNetwork.
NetworkNode::NetworkNode(bool& serverLinkDown, SettingsSource settings, QObject* parent)
    : QObject(parent),
      m_linkDown(serverLinkDown),
      m_settings(std::move(settings)),
      m_role(m_settings().role) {
    NetTimer = new QTimer(this);
    NetTimer->setInterval(kReconnectMs);
    connect(NetTimer, &QTimer::timeout, this, &NetworkNode::ReconnectTick);
}

NetworkNode::~NetworkNode() {
    NetTimer->stop();
    CloseClient();
    CloseServer();
}

QList<InterfaceInfo> MachineInterfaces() {
    QList<InterfaceInfo> result;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        InterfaceInfo info;
        info.up = i.flags().testFlag(QNetworkInterface::IsUp) && i.flags().testFlag(QNetworkInterface::IsRunning);
        info.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& entry : i.addressEntries()) info.addresses << entry.ip();
        result << info;
    }
    return result;
}

QStringList ServerAddresses(const QList<InterfaceInfo>& interfaces) {
    QStringList result;
    for (const InterfaceInfo& i : interfaces) {
        // Lists only IPv4 addresses of interfaces that are up and not loopback, each address once
        // even if two interfaces carry it.
        if (!i.up || i.loopback) continue;
        for (const QHostAddress& a : i.addresses)
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !result.contains(a.toString()))
                result << a.toString();
    }
    return result;
}

// ---- what the program calls ----

void NetworkNode::SendNotification(const QString& word) {
    // Words are sent as Latin-1 bytes. A server sends to every client. A client sends only to its
    // server, and only while connected; the server relays the word to the others. Stand-alone
    // sends nothing.
    const QByteArray message = word.toLatin1();
    if (m_role == Role::Server) {
        for (Peer* peer : std::as_const(m_peers)) Write(peer->socket, message);
    } else if (m_role == Role::Client && IsConnected()) {
        Write(m_client, message);
    }
    // The sender's own appointment views follow at once; other words need no local refresh.
    if (word == kAppointmentRefresh && dispatch) dispatch(word);
}

bool NetworkNode::CheckLock(const QString& identifier) {
    // Stand-alone never sees a lock, and the server asks its own table. A client without a link
    // reports locked, so nothing is edited without the server's answer.
    if (m_role == Role::StandAlone) return false;
    if (m_role == Role::Server) return m_locks.Contains(identifier);
    if (m_linkDown || !IsConnected()) return true;

    // The query lives on this stack frame and m_queries only points to it. That is why it is
    // removed again before every return that leaves the node alive.
    Query query;
    query.token = RequestToken(QDateTime::currentDateTime());
    m_queries.append(&query);
    Write(m_client, LockQueryMessage(query.token, identifier));

    // The answer arrives through the event loop, which keeps running (timers, other messages, the
    // user) while this waits; the wait is bounded by time, however fast the loop turns.
    const QPointer<NetworkNode> self(this);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The deadline timer is never connected. Its timeout event only wakes WaitForMoreEvents at the
    // time limit when nothing else arrives.
    deadline.start(kAnswerWaitMs);
    QElapsedTimer clock;
    clock.start();
    int attempts = 0;
    while (!query.answered && clock.elapsed() < kAnswerWaitMs) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        ++attempts;
        // A lost connection ends the wait at once, and the query then counts as unanswered.
        if (!self || !IsConnected()) break;
    }
    if (!self) return true;  // the program is ending
    m_queries.removeOne(&query);
    // attempts counts loop passes, each one a batch of processed events. It is stored and emitted
    // for the debug caption.
    m_attempts = attempts;
    Q_EMIT attemptsUsed(attempts);
    if (!query.answered) {
        ShowWarning(kNoAnswer);
        return true;
    }
    return query.locked;
}

void NetworkNode::TakeLock(const QString& identifier) {
    if (m_role == Role::Server) {
        m_locks.Take(identifier, LockTable::kServer);
        Q_EMIT locksChanged();
    } else if (m_role == Role::Client) {
        // Kept so that a reconnection takes it again on a server that has restarted meanwhile.
        if (!m_held.contains(identifier)) m_held.append(identifier);
        // While not connected, the lock is only remembered; ClientConnected rechecks it and takes
        // it when the link returns.
        if (IsConnected()) Write(m_client, LockTakeMessage(identifier));
    }
}

void NetworkNode::ReleaseLock(const QString& identifier) {
    if (m_role == Role::Server) {
        m_locks.Release(identifier);
        Q_EMIT locksChanged();
    } else if (m_role == Role::Client) {
        // A lost lock belongs to the other workstation now: releasing it would free its edit.
        if (m_lost.removeAll(identifier) > 0) return;
        m_held.removeAll(identifier);
        if (IsConnected()) Write(m_client, LockReleaseMessage(identifier));
    }
}

void NetworkNode::StartNetwork() {
    const NetSettings settings = m_settings();
    m_role = settings.role;
    // Whatever the new role, the offline icon shows until a server listens or a client connects.
    // Stand-alone leaves it showing, with everything closed.
    SetIcons(false, true);
    NetTimer->stop();
    CloseClient();
    CloseServer();
    if (m_role == Role::Server) StartServer(settings.port);
    if (m_role == Role::Client) StartClient(settings.host, settings.port);
}

void NetworkNode::StopNetwork() {
    // Unlike StartNetwork, this changes neither the icons nor the status.
    NetTimer->stop();
    CloseClient();
    CloseServer();
}

int NetworkNode::ConnectedClients() const {
    return int(m_peers.size());
}

void NetworkNode::ReceiveAnswer(const QString& text) {
    MessageReader reader;
    // A fresh reader parses the text, so the text must contain whole messages. Only lock answers
    // are taken, and the kept answers are trimmed to the newest kMaxAnswers.
    for (const Message& m : reader.Read(text.toLatin1())) {
        if (m.kind != Message::LockAnswer) continue;
        m_answers.append(QString::fromLatin1(m.text));
        Answered(m.token, m.locked);
    }
    while (m_answers.size() > kMaxAnswers) m_answers.removeFirst();
    Q_EMIT locksChanged();
}

void NetworkNode::ReportUnusableBase() {
    SetIcons(false, true);
    SetStatus(
        m_role == Role::Server
            ? QStringLiteral("Сервер: мережеву базу даних (NETBASE) не знайдено, під`єднання не приймаються.")
            : QStringLiteral("Клієнт: мережеву базу даних (NETBASE) не знайдено, під`єднання немає."));
}

quint16 NetworkNode::ListeningPort() const {
    // With port 0 the system chooses a free port, and this reports it; a result of 0 means no
    // server is listening.
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

bool NetworkNode::IsConnected() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

// ---- state shown by the main window ----

void NetworkNode::SetStatus(const QString& text) {
    m_status = text;
    Q_EMIT stateChanged();
}

void NetworkNode::SetIcons(bool online, bool offline) {
    m_online = online;
    m_offline = offline;
    Q_EMIT stateChanged();
}

void NetworkNode::SetLinkDown(bool down) {
    m_linkDown = down;
}

void NetworkNode::Write(QTcpSocket* socket, const QByteArray& message) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;  // dropped silently
    socket->write(message);
    socket->flush();
}

// ---- the server ----

void NetworkNode::StartServer(quint16 port) {
    // A new server starts with an empty table, because the locks of an earlier run belonged to
    // connections that are gone.
    m_locks = LockTable();
    Q_EMIT locksChanged();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &NetworkNode::ServerConnection);
    // QHostAddress::Any accepts connections on every interface. On failure the server object
    // stays, not listening, until CloseServer removes it.
    if (!m_server->listen(QHostAddress::Any, port)) {
        SetStatus(QStringLiteral("Сервер: Помилка! ") + m_server->errorString());
        return;
    }
    SetIcons(false, false);
    SetStatus(QStringLiteral("Очікування під`єднань..."));
}

void NetworkNode::ServerConnection() {
    // Drains every pending connection, since one signal can stand for several. Each peer gets a
    // new holder number so that all its locks can be released together.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        Tune(socket);
        auto* peer = new Peer;
        peer->socket = socket;
        peer->holder = m_nextHolder++;
        m_peers.append(peer);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ServerRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ServerGone(socket); });
        // Client errors are not the server's user's business; a lost client is seen as disconnected.
    }
    ServerStatus();
}

void NetworkNode::ServerStatus() {
    const QString count = QString::number(m_peers.size());
    SetStatus(QStringLiteral("Сервер: під`єднань:") + count);
    m_onlineHint = QStringLiteral("Активних під`єднань: ") + count;
    // The server shows the online icon only with at least one client and never shows the offline
    // icon.
    SetIcons(!m_peers.isEmpty(), false);
}

void NetworkNode::ServerRead(QTcpSocket* socket) {
    Peer* peer = nullptr;
    for (Peer* p : std::as_const(m_peers))
        if (p->socket == socket) peer = p;
    if (!peer) return;
    bool locksChanged = false;
    // Each peer has its own reader, so one connection's bytes are never joined to another's.
    for (const Message& m : peer->reader.Read(socket->readAll())) {
        switch (m.kind) {
            case Message::Notification: {
                const QByteArray word = m.text;
                // Relayed first, so the others refresh as soon as this workstation does.
                for (Peer* other : std::as_const(m_peers))
                    if (other != peer) Write(other->socket, word);
                const QPointer<NetworkNode> self(this);
                // dispatch may run the event loop, where the node can be destroyed; after that
                // nothing of it may be touched.
                if (dispatch) dispatch(m.word);
                if (!self) return;
                break;
            }
            case Message::LockQuery:
                // Queries are answered at once from the current table, in the order they arrive.
                Write(socket, LockAnswerMessage(m.token, m_locks.Contains(m.identifier)));
                break;
            case Message::LockTake:
                m_locks.Take(m.identifier, peer->holder);
                locksChanged = true;
                break;
            case Message::LockRelease:
                m_locks.Release(m.identifier);
                locksChanged = true;
                break;
            case Message::LockAnswer:
                break;  // only a server answers
        }
        // A refresh run above may have waited on the event loop, where this client went away.
        if (!m_peers.contains(peer)) break;
    }
    // Emits one locksChanged for the whole batch. The local flag shadows the signal, hence this->.
    if (locksChanged) Q_EMIT this->locksChanged();
}

void NetworkNode::ServerGone(QTcpSocket* socket) {
    for (qsizetype i = 0; i < m_peers.size(); ++i) {
        Peer* peer = m_peers[i];
        if (peer->socket != socket) continue;
        m_peers.removeAt(i);
        // A workstation that went away (closed, crashed, cable pulled) edits nothing any more.
        if (m_locks.ReleaseAllOf(peer->holder) > 0) Q_EMIT locksChanged();
        // The socket is disconnected from this and deleted later, because this code runs inside
        // its own disconnected signal.
        socket->disconnect(this);
        socket->deleteLater();
        delete peer;
        break;
    }
    ServerStatus();
}

void NetworkNode::CloseServer() {
    if (!m_server) return;
    for (Peer* peer : std::as_const(m_peers)) {
        peer->socket->disconnect(this);
        // abort drops the connection at once. Its disconnected signal does not reach ServerGone,
        // because the socket was disconnected from this first.
        peer->socket->abort();
        peer->socket->deleteLater();
        delete peer;
    }
    m_peers.clear();
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
}

// ---- the client ----

void NetworkNode::StartClient(const QString& host, quint16 port) {
    SetLinkDown(true);
    // Uses a new reader so that unfinished bytes of an earlier connection are not joined to this
    // one.
    m_clientReader = MessageReader();
    m_client = new QTcpSocket(this);
    QTcpSocket* socket = m_client;
    connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            SetStatus(QStringLiteral("Клієнт: під`єднання..."));
    });
    connect(socket, &QTcpSocket::connected, this, &NetworkNode::ClientConnected);
    connect(socket, &QTcpSocket::disconnected, this, &NetworkNode::ClientDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { ClientError(int(error)); });
    connect(socket, &QTcpSocket::readyRead, this, &NetworkNode::ClientRead);
    // An empty host or port 0 is an error. The timer still retries, because each tick's
    // StartNetwork reads the settings again.
    if (host.isEmpty() || port == 0) {
        SetStatus(QStringLiteral("Клієнт: Помилка!"));
        NetTimer->start();  // the settings may still be put right
        return;
    }
    socket->connectToHost(host, port);
    // connectToHost can fail at once and leave the socket unconnected. The m_client == socket
    // check guards against a handler having replaced the client meanwhile.
    if (socket->state() == QAbstractSocket::UnconnectedState && m_client == socket) {
        SetLinkDown(true);
        SetStatus(QStringLiteral("Клієнт: Помилка!"));
        NetTimer->start();
    }
}

void NetworkNode::ClientConnected() {
    Tune(m_client);
    SetLinkDown(false);
    SetIcons(true, false);
    SetStatus(QStringLiteral("Клієнт: під`єднано до "));
    // What this workstation was editing is asked about before it is taken again: another one may
    // have taken it while the link was down (a restarted server has forgotten it).
    DropRechecks();
    // All rechecks share one token, and Answered tells them apart by the order in which they were
    // asked.
    const QString token = RequestToken(QDateTime::currentDateTime());
    for (const QString& identifier : std::as_const(m_held)) {
        auto* query = new Query;
        query->token = token;
        query->recheck = identifier;
        m_queries.append(query);
        Write(m_client, LockQueryMessage(token, identifier));
    }
    m_nameLookupAddress = m_client->peerAddress();
    // The reverse lookup runs asynchronously. Its id and the address asked about let
    // ServerNameFound drop a stale result.
    m_nameLookup = QHostInfo::lookupHost(m_nameLookupAddress.toString(), this, SLOT(ServerNameFound(QHostInfo)));
}

void NetworkNode::ServerNameFound(const QHostInfo& info) {
    if (info.lookupId() != m_nameLookup || !IsConnected() || m_client->peerAddress() != m_nameLookupAddress)
        return;
    // A host name that parses as an address is not a name, so in that case the status shows no
    // server name.
    const bool named = info.error() == QHostInfo::NoError && !info.hostName().isEmpty() &&
                       QHostAddress(info.hostName()).isNull();
    if (named) SetStatus(QStringLiteral("Клієнт: під`єднано до ") + info.hostName());
}

void NetworkNode::ClientDisconnected() {
    SetLinkDown(true);
    SetStatus(QStringLiteral("Клієнт: під`єднання відсутнє."));
    SetIcons(false, true);
    // The timer's ticks call StartNetwork until a connection is made.
    NetTimer->start();
}

void NetworkNode::ClientError(int code) {
    SetLinkDown(true);
    SetStatus(QStringLiteral("Клієнт: помилка під`єднання ! ") + QString::number(code));
    NetTimer->start();
}

void NetworkNode::ClientRead() {
    // dispatch may run the event loop, where the client can be closed or replaced. The guarded
    // pointer and the comparison stop the reading of messages from a connection that is gone.
    const QPointer<QTcpSocket> socket(m_client);
    bool answers = false;
    for (const Message& m : m_clientReader.Read(m_client->readAll())) {
        if (m.kind == Message::Notification) {
            const QPointer<NetworkNode> self(this);
            if (dispatch) dispatch(m.word);
            if (!self || !socket || socket != m_client) return;
        } else if (m.kind == Message::LockAnswer) {
            m_answers.append(QString::fromLatin1(m.text));
            Answered(m.token, m.locked);
            answers = true;
        }
    }
    if (!answers) return;
    while (m_answers.size() > kMaxAnswers) m_answers.removeFirst();
    Q_EMIT locksChanged();
}

void NetworkNode::Answered(const QString& token, bool locked) {
    // Queries made within one tenth of a second share a token; the server answers a connection's
    // queries in the order asked, so each answer belongs to the oldest query still waiting on it.
    for (Query* query : std::as_const(m_queries)) {
        // Two checks made in the same tenth of a second share token T. The first answer for T
        // marks the first query, and the second answer marks the second. An answer that no query
        // waits for is dropped.
        if (query->answered || query->token != token) continue;
        // Recheck queries are allocated on the heap and owned here, so they are deleted once
        // answered.
        if (!query->recheck.isEmpty()) {
            const QString identifier = query->recheck;
            m_queries.removeOne(query);
            delete query;
            Rechecked(identifier, locked);
            return;
        }
        query->answered = true;
        query->locked = locked;
        return;
    }
}

void NetworkNode::Rechecked(const QString& identifier, bool locked) {
    if (!m_held.contains(identifier) || !IsConnected()) return;  // released meanwhile
    // The lock is still free on the server, so it is taken again for this workstation.
    if (!locked) {
        Write(m_client, LockTakeMessage(identifier));
        return;
    }
    // Never taken back: the other workstation keeps it, and this edit will not be saved.
    m_held.removeAll(identifier);
    if (!m_lost.contains(identifier)) m_lost.append(identifier);
    ShowWarning(kLockTakenElsewhere);
}

void NetworkNode::DropRechecks() {
    // Walks backwards so that removeAt does not shift entries still to be visited. Only rechecks
    // are deleted, since CheckLock's queries live on its stack.
    for (qsizetype i = m_queries.size() - 1; i >= 0; --i) {
        if (m_queries[i]->recheck.isEmpty()) continue;
        delete m_queries[i];
        m_queries.removeAt(i);
    }
}

void NetworkNode::ReconnectTick() {
    if (IsConnected()) {
        NetTimer->stop();
        return;
    }
    // A full restart re-reads the settings, so a corrected host or port, or a changed role, takes
    // effect.
    StartNetwork();
}

void NetworkNode::CloseClient() {
    DropRechecks();
    if (!m_client) return;
    // Signals are cut first so that abort does not reach ClientDisconnected or ClientError, which
    // would restart the timer.
    m_client->disconnect(this);
    m_client->abort();
    m_client->deleteLater();
    m_client = nullptr;
    // The shared flag is set down only while the role is client; under other roles it is left as
    // it is.
    if (m_role == Role::Client) SetLinkDown(true);
}

}  // namespace orvex
