#include "recovery/Restore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/StepHook.h"
#include "recovery/ServerRestore.h"

namespace orvex::recovery {
namespace {

const QString kWorkingName = QStringLiteral("data.base");
const QString kPart = QStringLiteral("data.base.restoring");
// Written once the checked copy is ready to go in; names the file the old database is set aside as.
// While it exists the swap is under way, and whoever finds it finishes the swap.
const QString kSwap = QStringLiteral("data.base.swap");
// A photograph being extracted; a name no photograph of the program has.
const QString kPhotoPart = QStringLiteral(".restoring");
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

// A rename is only durable once its folder is synced.
bool SyncFolder(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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

// The database file (or the server's dump) of a full backup; -1 when the archive has none.
zip_int64_t DatabaseEntry(zip_t* archive, const QString& name = kWorkingName) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (EntryName(archive, zip_uint64_t(i)).compare(name, Qt::CaseInsensitive) == 0) return i;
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

// Keeps the working database under the set-aside name as well (a second link, or a copy where the
// file system has no links) and moves its journal files there: the working name never goes empty,
// and the old journal can never meet the restored file.
bool SetAside(const QString& data, const QString& setAside) {
    const QString working = data + kWorkingName;
    const QString kept = data + setAside;
    if (!Exists(kept)) {
        if (!QFileInfo(working).isFile()) return false;
        if (::link(Native(working).constData(), Native(kept).constData()) != 0) {
            if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK && errno != ENOSYS)
                return false;
            const QString part = kept + ".part";
            if (!CopyFile(working, part) || !Replace(part, kept)) {
                QFile::remove(part);
                return false;
            }
            SetFileDate(kept, QFileInfo(working).lastModified());
        }
        if (!SyncFolder(data)) return false;
        PassStep("restore: old database kept");
    }
    for (const QString& suffix : kCompanions) {
        if (!Exists(working + suffix)) continue;
        if (!Replace(working + suffix, kept + suffix) || !SyncFolder(data)) return false;
        PassStep("restore: journal moved");
    }
    return true;
}

// Writes the swap note: the set-aside name, synced to disk before its own name appears.
bool WriteSwapNote(const QString& data, const QString& setAside) {
    const QString part = data + kSwap + ".part";
    {
        QFile note(part);
        if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) || note.write(setAside.toUtf8()) < 0 ||
            !Sync(note))
            return false;
    }
    return Replace(part, data + kSwap) && SyncFolder(data);
}

QString ReadSwapNote(const QString& data) {
    QFile note(data + kSwap);
    if (!note.open(QIODevice::ReadOnly)) return {};
    const QString name = QString::fromUtf8(note.readAll()).trimmed();
    // only a name the restore itself chooses, never a path
    static const QRegularExpression kSetAside(QStringLiteral("^data\\.bas[0-9]+$"));
    return kSetAside.match(name).hasMatch() ? name : QString();
}

// The second half of the swap, from wherever it stopped: the old database kept aside, the checked
// copy renamed over the working name, the note removed.
bool CompleteSwap(const QString& data, const QString& setAside) {
    const QString part = data + kPart;
    if (Exists(part)) {
        if (Exists(data + kWorkingName) && !SetAside(data, setAside)) return false;
        PassStep("restore: ready to swap");
        if (!Replace(part, data + kWorkingName) || !SyncFolder(data)) return false;
        PassStep("restore: swapped");
    }
    if (!QFile::remove(data + kSwap) || !SyncFolder(data)) return false;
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
        const QString part = target + kPhotoPart;
        if (ExtractEntry(archive, zip_uint64_t(i), part) && QFile::rename(part, target)) {
            SetFileDate(target, EntryDate(archive, zip_uint64_t(i)));
            ++restored;
        } else {
            QFile::remove(part);
        }
    }
    return restored;
}

// A server's copy, or a full backup holding one, restored into the server database; a full
// backup's photographs come back once the database is in place.
RestoreResult RestoreServerBackup(const QString& programFolder, const QString& backup, const QString& conninfo) {
    if (QFileInfo(backup).suffix().toLower() != u"bkf") return RestoreServerDump(conninfo, backup);
    Zip archive = OpenZip(backup);
    const zip_int64_t index = archive ? DatabaseEntry(archive.get(), QStringLiteral("data.dump")) : -1;
    QTemporaryDir work;
    const QString dump = work.filePath(QStringLiteral("data.dump"));
    if (index < 0 || !work.isValid() || !ExtractEntry(archive.get(), zip_uint64_t(index), dump))
        return Result(Outcome::BadBackup, QStringLiteral("Файл %1 не є справною копією бази даних Orvex на сервері.\n")
                                              .arg(QDir::toNativeSeparators(backup)) +
                                              kServerUnchanged);
    RestoreResult r = RestoreServerDump(conninfo, dump);
    if (r.outcome == Outcome::Restored) {
        r.photosRestored =
            RestorePhotos(archive.get(), QDir(programFolder).filePath(QStringLiteral("photo")) + u'/', index);
        r.message += QStringLiteral("\nВідновлено фотографій: %1.").arg(r.photosRestored);
    }
    return r;
}

}  // namespace

bool IsRestorable(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == u"bkp" || suffix == u"bkf" || suffix == u"dump";
}

QString ServerCopyOnFileText(const QString& backup) {
    return QStringLiteral("Файл %1 є копією бази даних на сервері PostgreSQL, а це робоче місце працює з файлом бази "
                          "даних. Щоб відновити цю копію, виберіть у вікні з`єднання Orvex \"Сервер PostgreSQL\".\n"
                          "Робочу базу даних залишено без змін.")
        .arg(QDir::toNativeSeparators(backup));
}

QString FileCopyOnServerText(const QString& backup) {
    return QStringLiteral("Це робоче місце працює з базою даних на сервері PostgreSQL, а файл %1 є копією файлу бази "
                          "даних. Виберіть копію бази даних сервера (*.dump або повну *.bkf).\n")
               .arg(QDir::toNativeSeparators(backup)) +
           kServerUnchanged;
}

QString JournalNotReturnedText(const QString& kept, const QString& working) {
    return QStringLiteral("Файл %1 не вдалося повернути на місце (%2). Поверніть його перед запуском Orvex.")
        .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(working));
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

bool FinishInterruptedRestore(const QString& programFolder) {
    const QString data = QDir(programFolder).filePath(QStringLiteral("data")) + u'/';
    if (!QFileInfo(data).isDir()) return true;
    // Photographs whose extraction broke off.
    const QDir photos(QDir(programFolder).filePath(QStringLiteral("photo")));
    for (const QString& name : photos.entryList({u'*' + kPhotoPart}, QDir::Files | QDir::Hidden))
        QFile::remove(photos.filePath(name));

    const QString part = data + kPart;
    if (Exists(data + kSwap)) {
        const QString setAside = ReadSwapNote(data);
        if (setAside.isEmpty()) return false;
        return CompleteSwap(data, setAside);
    }
    QFile::remove(data + kSwap + ".part");
    if (!Exists(part)) return true;
    // A checked copy an older version left between its two renames, the working name empty: it goes
    // in. Anything else under this name is a copy that broke off.
    if (!Exists(data + kWorkingName) && SoundDatabase(part)) return Replace(part, data + kWorkingName) && SyncFolder(data);
    return QFile::remove(part) && SyncFolder(data);
}

RestoreResult RestoreDatabase(const QString& programFolder, const QString& backup, const QString& password) {
    if (!IsRestorable(backup)) return Result(Outcome::NotRestorable, {});
    const QString data = QDir(programFolder).filePath(QStringLiteral("data")) + u'/';
    if (!QFileInfo(data).isDir()) return Result(Outcome::NoDataFolder, kNoDataFolder, false);

    // A copy goes back only into the engine it was made on, the one the workstation works on.
    const QString kind = QFileInfo(backup).suffix().toLower();
    const bool serverCopy = kind == u"dump" || (kind == u"bkf" && HoldsServerDump(backup));
    const WorkstationServer server = ReadWorkstationServer(programFolder, password);
    if (server.used) {
        if (!serverCopy) return Result(Outcome::BadBackup, FileCopyOnServerText(backup));
        if (server.conninfo.isEmpty()) return Result(Outcome::Failed, kNoServerSettings);
        return RestoreServerBackup(programFolder, backup, server.conninfo);
    }
    if (serverCopy) return Result(Outcome::BadBackup, ServerCopyOnFileText(backup));

    // Held until the end, so Orvex cannot open the database halfway through either.
    QLockFile running(RunningLockPath(programFolder));
    running.setStaleLockTime(0);
    if (!running.tryLock(0)) {
        if (running.error() == QLockFile::LockFailedError)
            return Result(Outcome::ProgramRunning, kWarnBeforeRestore);
        return Result(Outcome::Failed, kCannotRestore);
    }
    // An earlier restore that was cut off is finished before this one starts.
    if (!FinishInterruptedRestore(programFolder)) return Result(Outcome::Failed, kCannotRestore);

    // The copy is made and checked under another name first: until it proves sound nothing of the
    // working database is touched, and a copy that breaks off is removed by the next run.
    const QString part = data + kPart;
    struct PartRemover {
        QString path;
        bool keep = false;
        ~PartRemover() {
            if (!keep) QFile::remove(path);
        }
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
    PassStep("restore: copied");
    if (!SoundDatabase(part)) return Result(Outcome::BadBackup, BadBackupText(backup));
    SetFileDate(part, date);
    if (!QFileInfo(data + kWorkingName).isFile()) return Result(Outcome::Failed, kCannotRestore);

    // From the note on, the swap is decided: a kill anywhere after it is finished by the next
    // OrvexRecovery or Orvex start.
    const QString setAside = FreeSetAsideName(data);
    if (!WriteSwapNote(data, setAside)) {
        QFile::remove(data + kSwap + ".part");
        return Result(Outcome::Failed, kCannotRestore);
    }
    PassStep("restore: swap noted");
    if (!CompleteSwap(data, setAside) && Exists(part)) {
        // Nothing has replaced the working database yet: the swap is called off and the old file
        // stays where it was (its second name, if made, is kept).
        const QString working = data + kWorkingName;
        QStringList goBack;
        for (const QString& suffix : kCompanions)
            if (Exists(data + setAside + suffix) && !Exists(working + suffix)) goBack << suffix;
        PassStep("restore: calling off");
        // A journal that stays under the other name leaves the old database without it: the user
        // is told where it lies, since Orvex must not open the database before it is back.
        QStringList stranded;
        for (const QString& suffix : goBack)
            if (!Replace(data + setAside + suffix, working + suffix)) stranded << suffix;
        QFile::remove(data + kSwap);
        SyncFolder(data);
        RestoreResult r = Result(Outcome::Failed, kCannotRestore);
        for (const QString& suffix : stranded)
            r.message += u'\n' + JournalNotReturnedText(data + setAside + suffix, working + suffix);
        if (Exists(data + setAside)) r.setAside = data + setAside;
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
