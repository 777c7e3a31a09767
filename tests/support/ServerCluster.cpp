/*
 * Starts, reuses and stops the PostgreSQL cluster that the server-engine tests run on, and makes
 * and drops their databases. Get builds one instance on first use. It checks for the programs,
 * then either adopts a running shared cluster named by ORVEX_PG_CLUSTER or makes a temporary
 * folder and runs initdb and pg_ctl there. It then arranges for that cluster to be stopped at
 * exit, or by a watcher if the process dies. Manage is the separate entry for ctest's setup and
 * cleanup, on a bare instance that registers neither of those. NewDatabase copies a template
 * database the program filled once per cluster, guarded by a lock file and a marker, and
 * DropDatabase removes a copy together with its sessions.
 */
#include "support/ServerCluster.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "core/Errors.h"
#include "core/db/Database.h"

namespace orvex::test {
namespace {

constexpr const char* kDefaultBin = "/usr/lib/postgresql/15/bin";
constexpr const char* kUser = "orvex";
constexpr const char* kTemplate = "orvex_template";

// Wraps the text in single quotes for /bin/sh and turns each embedded quote into '\'' (close,
// escaped quote, reopen), so a folder named a'b becomes 'a'\''b'.
QString ShellQuote(const QString& s) {
    QString q = s;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

// Only the socket file's existence is checked, not whether a server answers on it.
bool Running(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("/.s.PGSQL.5432"));
}

}  // namespace

ServerCluster& ServerCluster::Get() {
    // The constructor does all the work on the first call, so a failure is recorded in m_error
    // once and every later call sees the same result.
    static ServerCluster* cluster = new ServerCluster();  // stopped at exit by its hook, not a destructor
    return *cluster;
}

ServerCluster::ServerCluster() {
    // Without the programs, m_error is already set and nothing else is tried.
    if (!FindPrograms()) return;
    const QString shared = QString::fromLocal8Bit(qgetenv("ORVEX_PG_CLUSTER"));
    // A shared cluster is adopted only when its socket exists, and m_shared keeps Stop from
    // touching it.
    if (!shared.isEmpty() && Running(shared)) {
        m_folder = shared;
        m_shared = true;
        return;
    }
    // mkdtemp replaces the six X's inside the buffer, which is why the pattern is a mutable
    // QByteArray that is decoded back for Start.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orvex-pg-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        m_error = QStringLiteral("cannot make a folder for the test cluster in %1").arg(QDir::tempPath());
        return;
    }
    // When this fails, Start has already set m_error and removed what it made, and no hook or
    // watcher is registered.
    if (!Start(QFile::decodeName(pattern))) return;
    // Stopped when this executable ends; if it dies instead, a watcher stops it.
    std::atexit([] { ServerCluster::Get().Stop(); });
    // The watcher checks every second whether this process still exists (kill -0 sends no signal).
    // Once the process is gone, it stops the server at once and removes the folder. It runs
    // detached so that it outlives the process.
    const QString watcher =
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 %3/pg_ctl -D %4/data -m immediate stop "
                       ">/dev/null 2>&1; rm -rf %4")
            .arg(QString::number(::getpid()), m_asNobody ? QStringLiteral("runuser -u nobody --") : QString(), m_bin,
                 ShellQuote(m_folder));
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), watcher});
}

bool ServerCluster::FindPrograms() {
    const QByteArray bin = qgetenv("ORVEX_PG_BIN");
    m_bin = bin.isEmpty() ? QString::fromLatin1(kDefaultBin) : QString::fromLocal8Bit(bin);
    // All four programs must be executable, and the first missing one is named in the skip reason.
    for (const char* program : {"initdb", "pg_ctl", "postgres", "psql"}) {
        const QString path = m_bin + u'/' + QString::fromLatin1(program);
        if (!QFileInfo(path).isExecutable()) {
            m_error = QStringLiteral("PostgreSQL 15 is not installed (%1 is missing; scripts/setup.sh installs "
                                     "postgresql-15): the server engine's tests are skipped")
                          .arg(path);
            return false;
        }
    }
    return true;
}

// Runs the command from the cluster folder through /bin/sh, wrapped in runuser when the cluster
// belongs to nobody. Output and errors are merged, so a failure returns what the command printed,
// or "failed: " plus the command when it printed nothing. A run longer than two minutes counts as
// a failure.
QString ServerCluster::Run(const QString& command) const {
    QString line = QStringLiteral("cd %1 && ").arg(ShellQuote(m_folder));
    line += m_asNobody ? QStringLiteral("runuser -u nobody -- sh -c %1").arg(ShellQuote(command)) : command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
    if (!process.waitForFinished(120000)) return QStringLiteral("timed out: ") + command;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {};
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return output.isEmpty() ? QStringLiteral("failed: ") + command : output;
}

bool ServerCluster::Start(const QString& folder) {
    m_folder = folder;
    QDir().mkpath(folder);
    // initdb refuses to run as root: the cluster then belongs to `nobody`.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        // The folder is handed to nobody so that the server, running as that user, can write its
        // data, logs and socket there.
        if (!nobody || ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_error = QStringLiteral("running as root, and the folder of the test cluster cannot be given to the "
                                     "user nobody: ") +
                      folder;
            return false;
        }
        m_asNobody = true;
    }
    // initdb's output goes to a log that is printed only on failure, so Run returns that log as
    // the failure text. -N skips syncing the new files to disk.
    QString failure = Run(QStringLiteral("%1/initdb -D %2/data -U %3 -A trust -E UTF8 --locale=C.UTF-8 -N "
                                         ">%2/initdb.log 2>&1 || { cat %2/initdb.log; exit 1; }")
                              .arg(m_bin, ShellQuote(m_folder), QString::fromLatin1(kUser)));
    // The server is started only after initdb succeeded. -w makes pg_ctl wait up to 60 seconds for
    // the server to be ready.
    if (failure.isEmpty()) {
        // Only the socket in the folder; durability does not matter for a test cluster.
        failure = Run(QStringLiteral("%1/pg_ctl -D %2/data -l %2/server.log -w -t 60 -o %3 start >/dev/null || "
                                     "{ cat %2/server.log; exit 1; }")
                          .arg(m_bin, ShellQuote(m_folder),
                               ShellQuote(QStringLiteral("-k %1 -c listen_addresses= -F -c full_page_writes=off")
                                              .arg(m_folder))));
    }
    if (!failure.isEmpty()) {
        m_error = QStringLiteral("the test cluster did not start: ") + failure;
        // Stop removes the folder and clears m_folder, so a failed start leaves nothing behind.
        Stop();
        return false;
    }
    return true;
}

void ServerCluster::Stop() {
    // Clearing m_folder at the end makes a second call a no-op, such as the exit hook running
    // after an earlier Stop.
    if (m_folder.isEmpty() || m_shared) return;
    // Plain system(): this runs at exit too, when Qt's application object is gone.
    const QString stop = QStringLiteral("%1 %2/pg_ctl -D %3/data -m immediate stop >/dev/null 2>&1; rm -rf %3")
                             .arg(m_asNobody ? QStringLiteral("runuser -u nobody --") : QString(), m_bin,
                                  ShellQuote(m_folder));
    [[maybe_unused]] const int rc = std::system(stop.toLocal8Bit().constData());
    m_folder.clear();
}

int ServerCluster::Manage(const QString& request) {
    // "start:/tmp/c" splits into the action "start" and the folder "/tmp/c". section(':', 1) keeps
    // everything after the first colon, so the folder may itself contain colons.
    const QString action = request.section(u':', 0, 0);
    const QString folder = request.section(u':', 1);
    if ((action != u"start" && action != u"stop") || !QDir::isAbsolutePath(folder)) {
        std::fprintf(stderr, "usage: --orvex-pg-cluster=start:FOLDER | --orvex-pg-cluster=stop:FOLDER\n");
        return 2;
    }
    // The Bare constructor skips Get's setup, so this one-shot instance registers no exit hook and
    // no watcher.
    ServerCluster cluster{Bare{}};
    if (!cluster.FindPrograms()) {
        std::printf("%s\n", cluster.m_error.toLocal8Bit().constData());
        // Exits with 0 so ctest's setup passes without PostgreSQL; each test then skips with the
        // same message.
        return 0;
    }
    // A cluster left by a run that was killed is stopped first.
    cluster.m_folder = folder;
    // Set here because a stop request never reaches Start, yet Stop must know whether to wrap
    // pg_ctl in runuser.
    cluster.m_asNobody = ::geteuid() == 0;
    if (QFileInfo::exists(folder)) cluster.Stop();
    if (action == u"stop") return 0;
    if (!cluster.Start(folder)) {
        std::printf("%s\n", cluster.m_error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("test cluster started in %s\n", folder.toLocal8Bit().constData());
    return 0;
}

QString ServerCluster::ConnInfo(const QString& database) const {
    // host names the socket folder rather than a machine, and the port picks the socket file
    // .s.PGSQL.5432 inside it, the same file Running looks for.
    return QStringLiteral("host=%1 port=5432 user=%2 dbname=%3").arg(m_folder, QString::fromLatin1(kUser), database);
}

bool ServerCluster::Admin(const QString& sql, const QString& database) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -X skips the user's psqlrc, and ON_ERROR_STOP gives a failing statement a non-zero exit
    // code, which the result checks. The SQL is passed as a single argument, not through a shell.
    process.start(m_bin + QStringLiteral("/psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                                     ConnInfo(database), QStringLiteral("-c"), sql});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString ServerCluster::NewDatabase(bool empty) {
    if (!Available()) return {};
    if (!empty && !m_templateMade) {
        // The program makes its tables on the first database; the others are copies of it. The
        // tests of a shared cluster may run side by side: one makes it, the others wait.
        QLockFile lock(m_folder + QStringLiteral("/template.lock"));
        // A stale time of 0 turns off stale-lock detection, so a waiting process never takes over
        // a lock held by a slow one.
        lock.setStaleLockTime(0);
        // lock() blocks while another process holds the lock, and the lock is released when the
        // QLockFile goes out of scope.
        if (!lock.lock()) {
            m_error = QStringLiteral("cannot lock the test cluster's template");
            return {};
        }
        const QString made = m_folder + QStringLiteral("/template.made");
        // The marker is written only after the tables are made and tells other processes that the
        // template is ready. m_templateMade spares this process the lock on later calls.
        if (!QFileInfo::exists(made)) {
            if (!Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(QString::fromLatin1(kTemplate)))) {
                m_error = QStringLiteral("cannot make a database on the test cluster");
                return {};
            }
            try {
                // Opening on the server has the program create its tables and first rows in the
                // template. The session ends with this block, since PostgreSQL copies a template
                // only when nobody is connected to it.
                Database db;
                db.OpenServer(ConnInfo(QString::fromLatin1(kTemplate)));
            } catch (const DbError& e) {
                m_error = QStringLiteral("the program could not make its tables on the test cluster: ") + e.text() +
                          u' ' + e.explanation();
                return {};
            }
            QFile marker(made);
            if (!marker.open(QIODevice::WriteOnly)) return {};
        }
        m_templateMade = true;
    }
    // Named after the process as well: the tests of a shared cluster run in several.
    const QString name = QStringLiteral("test%1_%2").arg(::getpid()).arg(++m_next);
    // An empty database is copied from template0, which holds none of the program's tables.
    const QString from = empty ? QStringLiteral("template0") : QString::fromLatin1(kTemplate);
    // FILE_COPY copies the template's files directly rather than writing them through the
    // write-ahead log.
    if (!Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, from))) return {};
    return ConnInfo(name);
}

void ServerCluster::DropDatabase(const QString& name) {
    // FORCE ends any sessions still connected so the drop can go ahead, and the result is ignored.
    Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

}  // namespace orvex::test
