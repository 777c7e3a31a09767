#pragma once

#include <QString>

namespace orvex::test {

// A private PostgreSQL cluster for one test executable: made on first use in a temporary folder
// with its own superuser and its Unix socket there (no port is opened), stopped when the
// executable ends, or by a watcher when it dies. Run as root (as CI does), the server runs as
// `nobody`, for initdb refuses root.
class ServerCluster {
public:
    static ServerCluster& Get();

    bool Available() const { return m_error.isEmpty(); }
    // Why the server tests are skipped: the programs are missing, or the cluster did not start.
    QString SkipReason() const { return m_error; }

    // A new database: a copy of one the program made (its tables and first rows), or an empty one.
    // Returns its connection string.
    QString NewDatabase(bool empty = false);
    void DropDatabase(const QString& name);
    // The connection string of a database on the cluster.
    QString ConnInfo(const QString& database) const;
    // Runs SQL as the cluster's superuser, on its maintenance database by default; false on failure.
    bool Admin(const QString& sql, const QString& database = QStringLiteral("postgres")) const;

private:
    ServerCluster();
    void Start();
    void Stop();
    QString Run(const QString& command) const;  // as the server's user; empty on success, else the output

    QString m_bin;
    QString m_folder;
    QString m_error;
    bool m_asNobody = false;
    bool m_templateMade = false;
    int m_next = 0;
};

}  // namespace orvex::test
