#include "recovery/Restore.h"

#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <cstdio>
#include <memory>

namespace orvex::recovery {
namespace {

const QString kWorkingName = QStringLiteral("data.base");
const QString kPart = QStringLiteral("data.base.restoring");
// Files SQLite keeps beside a database; a hot journal must never meet another database file.
const QStringList kCompanions = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
// Tables every database of the program has had from the start.
const QStringList kProgramTables = {QStringLiteral("pac"), QStringLiteral("vidv"), QStringLiteral("users"),
                                    QStringLiteral("napr")};

QByteArray Native(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

QString BadBackupText(const QString& backup) {
    return QStringLiteral("Файл %1 не є справною резервною копією бази даних Orvex.\n"
                          "Робочу базу даних залишено без змін.")
        .arg(QDir::toNativeSeparators(backup));
}

RestoreResult Result(Outcome outcome, const QString& message, bool warning = true) {
    RestoreResult r;
    r.outcome = outcome;
    r.message = message;
    r.warning = warning;
    return r;
}

// Writes the file to disk before it is renamed into place, so a power cut cannot leave an empty
// database under the working name.
bool Sync(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool CopyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) return false;
    }
    return Sync(out);
}

void SetFileDate(const QString& file, const QDateTime& when) {
    QFile f(file);
    if (when.isValid() && f.open(QIODevice::ReadWrite)) f.setFileTime(when, QFileDevice::FileModificationTime);
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip OpenZip(const QString& file) {
    int error = 0;
    return Zip(zip_open(Native(file).constData(), ZIP_RDONLY, &error));
}

bool ExtractEntry(zip_t* archive, zip_uint64_t index, const QString& to) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) return false;
    QFile out(to);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (ok) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = out.write(buffer.constData(), n) == n;
    }
    zip_fclose(entry);
    return ok && Sync(out);
}

QDateTime EntryDate(zip_t* archive, zip_uint64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME)) return {};
    return QDateTime::fromSecsSinceEpoch(st.mtime);
}

// A name the archive stores a photograph under: a bare file name, nothing that leads out of the folder.
bool PlainFileName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

QString EntryName(zip_t* archive, zip_uint64_t index) {
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// The database file of a full backup; -1 when the archive has none.
zip_int64_t DatabaseEntry(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (EntryName(archive, zip_uint64_t(i)).compare(kWorkingName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Opened read only: the check writes nothing, not even a journal, beside the file.
bool SoundDatabase(const QString& file) {
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(Native(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    if (!opened) return false;

    auto column = [db](const char* sql, QStringList& out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    QStringList check;
    if (!column("PRAGMA integrity_check", check) || check != QStringList{QStringLiteral("ok")}) return false;
    QStringList tables;
    if (!column("SELECT lower(name) FROM sqlite_master WHERE type='table'", tables)) return false;
    for (const QString& t : kProgramTables)
        if (!tables.contains(t)) return false;
    return true;
}

bool Exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Renames over an existing file in one step.
bool Replace(const QString& from, const QString& to) {
    return std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

// Sets the working database aside with its journal files; on failure everything is put back.
bool SetAside(const QString& data, const QString& setAside) {
    const QString working = data + kWorkingName;
    if (!QFileInfo(working).isFile() || !QFile::rename(working, data + setAside)) return false;
    QStringList moved;
    for (const QString& suffix : kCompanions) {
        if (!Exists(working + suffix)) continue;
        if (!QFile::rename(working + suffix, data + setAside + suffix)) {
            for (const QString& back : moved) QFile::rename(data + setAside + back, working + back);
            QFile::rename(data + setAside, working);
            return false;
        }
        moved << suffix;
    }
    return true;
}

int RestorePhotos(zip_t* archive, const QString& photoFolder, zip_int64_t databaseIndex) {
    QDir().mkpath(photoFolder);
    int restored = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (i == databaseIndex) continue;
        const QString name = EntryName(archive, zip_uint64_t(i));
        if (!PlainFileName(name)) continue;
        const QString target = photoFolder + name;
        if (Exists(target)) continue;  // the surgery's own file wins over the archived one
        const QString part = target + ".part";
        if (ExtractEntry(archive, zip_uint64_t(i), part) && QFile::rename(part, target)) {
            SetFileDate(target, EntryDate(archive, zip_uint64_t(i)));
            ++restored;
        } else {
            QFile::remove(part);
        }
    }
    return restored;
}

}  // namespace

bool IsRestorable(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == u"bkp" || suffix == u"bkf";
}

QString FreeSetAsideName(const QString& dataFolder) {
    const QString folder = dataFolder.endsWith(u'/') ? dataFolder : dataFolder + u'/';
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("data.bas%1").arg(n);
        bool taken = Exists(folder + name);
        for (const QString& suffix : kCompanions) taken = taken || Exists(folder + name + suffix);
        if (!taken) return name;
    }
}

QString RunningLockPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("data/Orvex.lock"));
}

RestoreResult RestoreDatabase(const QString& programFolder, const QString& backup,
                              const std::function<bool(const QString&)>& askOverwrite) {
    if (!IsRestorable(backup)) return Result(Outcome::NotRestorable, {});
    const QString data = QDir(programFolder).filePath(QStringLiteral("data")) + u'/';
    if (!QFileInfo(data).isDir()) return Result(Outcome::NoDataFolder, kNoDataFolder, false);

    // Held until the end, so Orvex cannot open the database halfway through either.
    QLockFile running(RunningLockPath(programFolder));
    running.setStaleLockTime(0);
    if (!running.tryLock(0)) {
        if (running.error() == QLockFile::LockFailedError)
            return Result(Outcome::ProgramRunning, kWarnBeforeRestore);
        return Result(Outcome::Failed, kCannotRestore);
    }

    // The copy is made and checked under another name first: until it proves sound nothing of the
    // working database is touched, and a copy that breaks off leaves no half file behind.
    const QString part = data + kPart;
    QFile::remove(part);
    struct PartRemover {
        QString path;
        ~PartRemover() { QFile::remove(path); }
    } cleanup{part};

    const bool full = QFileInfo(backup).suffix().toLower() == u"bkf";
    Zip archive;
    zip_int64_t databaseIndex = -1;
    QDateTime date;
    if (full) {
        archive = OpenZip(backup);
        if (archive) databaseIndex = DatabaseEntry(archive.get());
        if (databaseIndex < 0) return Result(Outcome::BadBackup, BadBackupText(backup));
        if (!ExtractEntry(archive.get(), zip_uint64_t(databaseIndex), part))
            return Result(Outcome::BadBackup, BadBackupText(backup));
        date = EntryDate(archive.get(), zip_uint64_t(databaseIndex));
    } else {
        if (!QFileInfo(backup).isFile()) return Result(Outcome::Failed, kCannotRestore);
        if (!CopyFile(backup, part)) return Result(Outcome::Failed, kCannotRestore);
        date = QFileInfo(backup).lastModified();
    }
    if (!SoundDatabase(part)) return Result(Outcome::BadBackup, BadBackupText(backup));
    SetFileDate(part, date);

    const QString setAside = FreeSetAsideName(data);
    if (!SetAside(data, setAside)) return Result(Outcome::Failed, kCannotRestore);

    const QString working = data + kWorkingName;
    if (Exists(working) && !askOverwrite(QStringLiteral("Файл %1 уже існує! Обновити його?")
                                             .arg(QDir::toNativeSeparators(working)))) {
        RestoreResult r = Result(Outcome::Declined, {});
        r.setAside = data + setAside;
        return r;
    }
    if (!Replace(part, working)) {
        RestoreResult r = Result(Outcome::Failed, kCannotRestore);
        r.setAside = data + setAside;
        return r;
    }

    RestoreResult r = Result(Outcome::Restored, kRestored, false);
    r.setAside = data + setAside;
    if (full) {
        r.photosRestored = RestorePhotos(archive.get(), QDir(programFolder).filePath(QStringLiteral("photo")) + u'/',
                                         databaseIndex);
        r.message += QStringLiteral("\nВідновлено фотографій: %1.").arg(r.photosRestored);
    }
    return r;
}

}  // namespace orvex::recovery
