#pragma once

#include <QHash>
#include <QList>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "core/Network.h"
#include "core/Role.h"
#include "network/Protocol.h"

class QHostInfo;
class QTcpServer;
class QTcpSocket;

namespace orvex {

// A network interface of this computer as the server address offer sees it.
struct InterfaceInfo {
    bool up = false;
    bool loopback = false;
    QList<QHostAddress> addresses;
};
// This computer's interfaces, now.
QList<InterfaceInfo> MachineInterfaces();
// The addresses clients can reach a server on: the IPv4 addresses of interfaces that are up and
// not loopback, in the system's order (the first is the one to propose). Empty when there is none.
QStringList ServerAddresses(const QList<InterfaceInfo>& interfaces);

// What starting the network reads: the role and, for a client, the server's address and port.
struct NetSettings {
    Role role = Role::StandAlone;
    QString host;
    quint16 port = 0;  // PORT absent or unreadable: 0, a port the system chooses for a server
};
// The workstation settings file's NETWORK, SERVER, HOST and PORT, read now.
NetSettings WorkstationNetSettings();

// This workstation's side of the notification network: the server (listening on PORT, keeping the
// lock table, relaying notifications) or the client (one connection to HOST:PORT, reconnecting every
// 5 seconds, asking the server about locks), or neither on a stand-alone workstation. Everything
// runs on the event loop of the user-interface thread.
class NetworkNode : public QObject, public Network {
    Q_OBJECT
public:
    using SettingsSource = std::function<NetSettings()>;

    // `serverLinkDown` is the program's flag that a client without its server refuses changes; the
    // node keeps it current. The settings are read at construction (the role) and at every start;
    // tests running several workstations in one process give each its own.
    explicit NetworkNode(bool& serverLinkDown, SettingsSource settings = WorkstationNetSettings,
                         QObject* parent = nullptr);
    ~NetworkNode() override;

    void SendNotification(const QString& word) override;
    bool CheckLock(const QString& identifier) override;
    void TakeLock(const QString& identifier) override;
    void ReleaseLock(const QString& identifier) override;
    // Starts the role with HOST and PORT as the workstation settings give them now.
    void StartNetwork() override;
    void StopNetwork() override;  // the reconnect timer stopped, both sides closed
    int ConnectedClients() const override;
    void ReceiveAnswer(const QString& text) override;
    bool LockLost(const QString& identifier) const override { return m_lost.contains(identifier); }

    // The start-up found no usable shared database: the role is not started, and the status says so.
    void ReportUnusableBase();

    Role role() const { return m_role; }
    quint16 ListeningPort() const;  // the server's port, 0 when not listening
    bool IsConnected() const;       // a client with its server
    QString Status() const { return m_status; }
    bool OnlineIcon() const { return m_online; }
    bool OfflineIcon() const { return m_offline; }
    QString OnlineHint() const { return m_onlineHint; }
    QStringList Locks() const { return m_locks.Identifiers(); }  // the server's lock table
    QStringList Answers() const { return m_answers; }            // a client's answers, latest last
    QStringList HeldLocks() const { return m_held; }             // what this client has taken
    int LastAttempts() const { return m_attempts; }

    // How long CheckLock waits for the server's answer.
    static constexpr int kAnswerWaitMs = 3000;
    static constexpr int kReconnectMs = 5000;
    static constexpr int kMaxAnswers = 100;  // kept for the debug panel

    QTimer* NetTimer = nullptr;  // the client's reconnect timer

Q_SIGNALS:
    void stateChanged();           // status text, icons or hint
    void locksChanged();           // the lock table or the answers
    void attemptsUsed(int count);  // a CheckLock that asked the server has ended

private Q_SLOTS:
    // Named by string, not a functor: Qt 6.4 never frees a functor's slot object when the node is
    // gone before the answer comes.
    void ServerNameFound(const QHostInfo& info);

private:
    struct Query {
        QString token;
        bool answered = false;
        bool locked = true;
        QString recheck;  // a held lock asked about again after a reconnection
    };

    void SetStatus(const QString& text);
    void SetIcons(bool online, bool offline);
    void SetLinkDown(bool down);
    void Write(QTcpSocket* socket, const QByteArray& message);

    void StartServer(quint16 port);
    void ServerConnection();
    void ServerRead(QTcpSocket* socket);
    void ServerGone(QTcpSocket* socket);
    void ServerStatus();

    void StartClient(const QString& host, quint16 port);
    void ClientConnected();
    void ClientDisconnected();
    void ClientError(int code);
    void ClientRead();
    void ReconnectTick();
    void Answered(const QString& token, bool locked);
    void Rechecked(const QString& identifier, bool locked);
    void DropRechecks();
    void CloseClient();
    void CloseServer();

    bool& m_linkDown;
    SettingsSource m_settings;
    Role m_role;
    QTcpServer* m_server = nullptr;
    // The connections the server holds, each with its own reader and lock holder number.
    struct Peer {
        QTcpSocket* socket = nullptr;
        MessageReader reader;
        LockTable::Holder holder = 0;
    };
    QList<Peer*> m_peers;
    LockTable::Holder m_nextHolder = 1;
    LockTable m_locks;

    QTcpSocket* m_client = nullptr;
    int m_nameLookup = -1;  // the lookup of the server's name for the present connection
    QHostAddress m_nameLookupAddress;
    MessageReader m_clientReader;
    QList<Query*> m_queries;  // asked and waiting, oldest first
    QStringList m_answers;
    QStringList m_held;
    QStringList m_lost;  // held before a link drop, taken by another workstation meanwhile

    QString m_status;
    bool m_online = false;
    bool m_offline = false;
    QString m_onlineHint;
    int m_attempts = 0;
};

}  // namespace orvex
