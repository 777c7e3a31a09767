#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "core/Network.h"

class QSocketNotifier;

namespace orvex {

class Database;
class ServerListener;

// The network between workstations when the practice's database is on a PostgreSQL server: no
// workstation relays anything, the server does. Notification words go out with NOTIFY on one channel
// and reach every other workstation when the sender's transaction commits; edit locks are the
// server's session locks, so a workstation that crashes or loses its cable lets go of its locks as
// soon as the server ends its session. A lost session sets ServerLinkDown, is opened again on a
// timer, and takes back what this workstation was editing unless another one took it meanwhile.
class ServerNetwork : public QObject, public Network {
    Q_OBJECT
public:
    // `serverLinkDown`: the program's flag that changes are refused, kept current (a private one
    // when none is given). `database`: the program's connection; when it is on the server, words
    // are sent through it, so they go out with the transaction they announce (and not when it is
    // rolled back).
    explicit ServerNetwork(const QString& conninfo, bool* serverLinkDown = nullptr, Database* database = nullptr,
                           QObject* parent = nullptr);
    ~ServerNetwork() override;

    void SendNotification(const QString& word) override;
    bool CheckLock(const QString& identifier) override;  // true: another workstation holds it
    void TakeLock(const QString& identifier) override;
    void ReleaseLock(const QString& identifier) override;
    // Opens the session when it is not open (a no-op while it is).
    void StartNetwork() override;
    void StopNetwork() override;  // the session closed: the server releases its locks
    // No workstation is a server here: closing one never cuts the others off.
    int ConnectedClients() const override { return 0; }
    bool LockLost(const QString& identifier) const override { return m_lost.contains(identifier); }

    bool IsConnected() const;
    bool LinkDown() const { return *m_linkDown; }
    int SessionPid() const;  // the server process of this workstation's session; 0 without one
    // The other workstations connected to this database now (0 without a session).
    int OtherWorkstations() const;
    QString Status() const { return m_status; }
    QStringList HeldLocks() const { return m_held; }

    // The session lock standing for a lock identifier ("p125": patient 125, "v7": visit 7): the same
    // on every workstation and in every version. Other texts get a key of their own.
    static qint64 LockKey(const QString& identifier);
    // The channel of the notification words and the application name of the network sessions.
    static const QString kChannel;
    static const QString kApplication;

    static constexpr int kReconnectMs = 5000;
    QTimer* NetTimer = nullptr;  // the reconnect timer

Q_SIGNALS:
    void stateChanged();                       // connected or lost; status text
    void lockLost(const QString& identifier);  // another workstation took it while the link was down

private:
    bool Connect();
    void LinkLost();
    void Readable();
    void Deliver();
    void Retake();
    void SetStatus(const QString& text);

    QString m_conninfo;
    QString m_id;  // this workstation among the senders
    bool m_ownLinkDown = false;
    bool* m_linkDown;
    Database* m_database;
    std::unique_ptr<ServerListener> m_listener;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_held;  // taken by this workstation, to take again after a lost session
    QStringList m_lost;  // held before a lost session, taken by another workstation meanwhile
    QString m_status;
};

// The program's network service for the open database: ServerNetwork when it is on a PostgreSQL
// server (started at once: the server is there), the relay of the shared-file mode otherwise.
std::unique_ptr<Network> MakeNetwork(Database& database, bool& serverLinkDown, const QString& serverConnInfo);

}  // namespace orvex
