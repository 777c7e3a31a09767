#pragma once

#include <QString>

namespace orvex::test {

// The PostgreSQL cluster of one test executable, with its own superuser and its Unix socket in its
// folder (no port is opened). Under ctest the executable's tests share one cluster that a setup
// test starts and a cleanup test stops (ORVEX_PG_CLUSTER names its folder); run directly, the
// executable makes a private one on first use and stops it at its end, or a watcher does when it
// dies. Run as root (as CI does), the server runs as `nobody`, for initdb refuses root.
class ServerCluster {
public:
    static ServerCluster& Get();

    bool Available() const { return m_error.isEmpty(); }
    // Why the server tests are skipped: the programs are missing, or the cluster did not start.
    QString SkipReason() const { return m_error; }

    // A new database: a copy of one the program made (its tables and first rows), or an empty one.
    // Returns its connection string, empty on failure (SkipReason() says why).
    QString NewDatabase(bool empty = false);
    void DropDatabase(const QString& name);
    // The connection string of a database on the cluster.
    QString ConnInfo(const QString& database) const;
    // Runs SQL as the cluster's superuser, on its maintenance database by default; false on failure.
    bool Admin(const QString& sql, const QString& database = QStringLiteral("postgres")) const;

    // The shared cluster's setup and cleanup ("start:FOLDER", "stop:FOLDER"); the exit code.
    // Without PostgreSQL's programs the setup succeeds and the tests say they are skipped.
    static int Manage(const QString& request);

private:
    struct Bare {};
    ServerCluster();
    explicit ServerCluster(Bare) {}
    bool FindPrograms();
    bool Start(const QString& folder);  // false with m_error set
    void Stop();
    QString Run(const QString& command) const;  // as the server's user; empty on success, else the output

    QString m_bin;
    QString m_folder;
    QString m_error;
    bool m_asNobody = false;
    bool m_shared = false;  // started by ctest's setup: stopped by its cleanup, not here
    bool m_templateMade = false;
    int m_next = 0;
};

}  // namespace orvex::test
