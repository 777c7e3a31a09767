#include "core/Backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

#include "core/Errors.h"
#include "core/FileErrors.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/StepHook.h"
#include "core/db/EngineErrors.h"

namespace orvex {
namespace {

constexpr int kBusyMilliseconds = 10000;
constexpr int kRetryMilliseconds = 50;

// A raw connection closed on every path out.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
    QString Message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
    QString Explanation() const {
        return ExplainEngineError(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
    }
};

void OpenConnection(Connection& c, const QString& file, int flags) {
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, flags, nullptr) != SQLITE_OK)
        throw DbError(c.Message() + "\n" + file, c.Explanation());
    sqlite3_busy_timeout(c.db, kBusyMilliseconds);
}

// Copies every page under the engine's read lock, so a writer on another connection either has
// committed before or waits until the copy is done.
void CopyDatabase(const QString& source, const QString& target) {
    Connection from, to;
    OpenConnection(from, source, SQLITE_OPEN_READONLY);
    OpenConnection(to, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) throw DbError(to.Message(), to.Explanation());
    int rc = SQLITE_OK;
    int waited = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= kBusyMilliseconds) break;
            sqlite3_sleep(kRetryMilliseconds);
            waited += kRetryMilliseconds;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)) + "\n" + source, ExplainEngineError(rc));
}

[[noreturn]] void ThrowEngine(const Connection& c, const QString& file) {
    throw DbError(c.Message() + "\n" + file, c.Explanation());
}

[[noreturn]] void ThrowWrite(const QString& file, const QString& what) {
    throw FileError(QStringLiteral("Не вдається записати файл %1: %2").arg(file, what),
                    ExplainFileError(file, FileAccess::Write));
}

bool Run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString Text(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return value;
}

// Copies the database file byte for byte while holding the engine's read lock, so no writer can
// change it halfway. The copy is made by the kernel (as `cp` does). A second descriptor on the file
// would drop every lock this process holds on it when closed, so it is closed only after the
// engine's connection; the copy is made before the program opens its own connection.
// Returns the number of bytes copied (-1 when the engine made the copy).
qint64 CopyDatabaseFile(const QString& source, const QString& target) {
    Connection from;
    OpenConnection(from, source, SQLITE_OPEN_READONLY);
    if (!Run(from.db, "BEGIN") || Text(from.db, "SELECT count(*) FROM sqlite_master").isEmpty())
        ThrowEngine(from, source);
    if (Text(from.db, "PRAGMA journal_mode").compare(u"wal", Qt::CaseInsensitive) == 0) {
        // The log holds committed pages the file does not have yet: only the engine can copy it.
        Run(from.db, "COMMIT");
        sqlite3_close(from.db);
        from.db = nullptr;
        CopyDatabase(source, target);
        return -1;
    }
    struct Descriptor {
        int fd = -1;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } in, out;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(source, qt_error_string(errno)),
                        ExplainFileError(source, FileAccess::Read));
    out.fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0) ThrowWrite(target, qt_error_string(errno));
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) ThrowWrite(target, qt_error_string(errno));
    const qint64 size = st.st_size;
    qint64 done = 0;
    bool kernel = true;
    QByteArray buffer;
    while (done < size) {
        constexpr qint64 kChunk = 16 << 20;
        const size_t want = size_t(std::min(kChunk, size - done));
        ssize_t n = -1;
        if (kernel) {
            n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
        } else {
            buffer.resize(qsizetype(want));
            n = ::read(in.fd, buffer.data(), want);
            if (n > 0 && ::write(out.fd, buffer.constData(), size_t(n)) != n) n = -1;
        }
        if (n < 0) ThrowWrite(target, qt_error_string(errno));
        if (n == 0) break;  // the file is shorter than it was: the check below finds it
        done += n;
        PassStep("daily: copying");
    }
    // No sync of the data: a kill cannot lose what the kernel holds, a full disk fails the copy
    // above, and waiting for the disk would double a start's time. Only a power cut in the minute
    // after the start could cost the new copy.
    if (::close(out.fd) != 0) {
        out.fd = -1;
        ThrowWrite(target, qt_error_string(errno));
    }
    out.fd = -1;
    Run(from.db, "COMMIT");
    sqlite3_close(from.db);
    from.db = nullptr;
    return done;
}

// The copy reads back as the database it was taken from: a file the engine opens, as long as its
// own header says.
void CheckCopy(const QString& copy, qint64 expectedSize) {
    Connection c;
    OpenConnection(c, copy, SQLITE_OPEN_READONLY);
    const qint64 pages = Text(c.db, "PRAGMA page_count").toLongLong();
    const qint64 pageSize = Text(c.db, "PRAGMA page_size").toLongLong();
    const qint64 size = QFileInfo(copy).size();
    if (Text(c.db, "SELECT count(*) FROM sqlite_master").isEmpty() || pages * pageSize != size ||
        (expectedSize >= 0 && size != expectedSize))
        throw FileError(QStringLiteral("Копія %1 не збігається з базою даних").arg(copy),
                        ExplainFileError(copy, FileAccess::Write));
}

bool SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QStringList CopiesOldestFirst(const QDir& dir, const QString& pattern = QStringLiteral("*.bkp")) {
    QStringList names = dir.entryList({pattern}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

}  // namespace

void RemoveOldestCopies(const QString& folder, const QString& pattern, const QString& newest, int keep) {
    // The new copy counts among the ones kept, and is never removed itself.
    const QDir dir(folder);
    QStringList older = CopiesOldestFirst(dir, pattern);
    older.removeAll(newest);
    const qsizetype remove = older.size() - std::max(keep, 1) + 1;
    for (qsizetype i = 0; i < remove; ++i) QFile::remove(dir.filePath(older[i]));
}

void SnapshotDatabase(const QString& source, const QString& target) {
    CopyDatabase(source, target);
}

QString BackupFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd")) + ".bkp";
}

void RotateBackups(const QString& folder, int keep) {
    QDir dir(folder);
    const QStringList names = CopiesOldestFirst(dir);
    const qsizetype remove = std::min(names.size(), names.size() - keep + 1);
    for (qsizetype i = 0; i < remove; ++i) QFile::remove(dir.filePath(names[i]));
}

void RemoveUnfinishedCopies(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.bkp.part"), QStringLiteral("*.bkp.part-*")},
                                             QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

bool WriteDailyBackup(const QString& database, const QString& folder, const QDate& day, int keep) {
    // Whatever a start cut off earlier (any day's) goes first: nothing else ever removes it.
    RemoveUnfinishedCopies(folder);
    const QString target = WithSeparator(folder) + BackupFileName(day);
    if (QFileInfo::exists(target)) return false;

    // Written under another name, checked, and renamed when complete: a failed copy must not stand
    // in for the day's backup, and the old copies go only once the new one is in place.
    const QString part = target + ".part";
    try {
        const QDateTime modified = QFileInfo(database).lastModified();
        const qint64 copied = CopyDatabaseFile(database, part);
        QFile copy(part);
        if (!copy.open(QIODevice::ReadWrite) || !copy.setFileTime(modified, QFileDevice::FileModificationTime))
            ThrowWrite(part, copy.errorString());
        copy.close();
        CheckCopy(part, copied);
        PassStep("daily: written");
        if (!QFile::rename(part, target) || !SyncFolder(folder))
            throw FileError(QStringLiteral("Не вдається створити файл %1").arg(target),
                            ExplainFileError(target, FileAccess::Write));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    PassStep("daily: in place");

    RemoveOldestCopies(folder, QStringLiteral("*.bkp"), BackupFileName(day), keep);
    PassStep("daily: rotated");
    return true;
}

void MakeDailyBackup(const QDate& today) {
    const QString settings =
        ReadSettingsGroup(WorkstationSettingsPath(), QStringLiteral("BACKUPPATH;BACKUPCNT;"));
    QString folder = GetSettingText(QStringLiteral("BACKUPPATH"), settings);
    if (folder.isEmpty()) folder = DefaultBackupFolder();

    if (!FolderUsable(folder) &&
        AskYesNo(QStringLiteral("Не знайдено каталогу для розміщення резервних копій! Виправити це?"))) {
        folder = DefaultBackupFolder();
        WriteSetting(QStringLiteral("BACKUPPATH"), folder);
        QDir().mkdir(folder);
    }

    if (!FileUsable(LocalDatabasePath()) || !FolderUsable(folder)) return;
    const QString target = WithSeparator(folder) + BackupFileName(today);
    try {
        WriteDailyBackup(LocalDatabasePath(), folder, today,
                         GetSettingInt(QStringLiteral("BACKUPCNT"), settings));
    } catch (const Error& e) {
        // Said as what it is: the copy was not made (and where), the database itself is untouched.
        throw DailyCopyNotMade(e, target, QFileInfo(LocalDatabasePath()).size());
    }
}

FileError DailyCopyNotMade(const Error& e, const QString& target, qint64 needed) {
    const QStorageInfo storage(QFileInfo(target).absolutePath());
    const bool full = storage.isValid() && storage.bytesAvailable() < needed;
    return FileError(e.text(),
                     QStringLiteral("Резервну копію бази даних не зроблено: файл %1 не записано.\n%2\n"
                                    "Базу даних не змінено, роботу можна продовжувати.")
                         .arg(QDir::toNativeSeparators(target),
                              full ? QStringLiteral("На диску недостатньо місця. Звільніть місце на диску.")
                                   : e.Shown()));
}

}  // namespace orvex
