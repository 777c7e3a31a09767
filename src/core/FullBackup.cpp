#include "core/FullBackup.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/Backup.h"
#include "core/Errors.h"
#include "core/FileErrors.h"
#include "core/StepHook.h"
#include "core/DeflateSource.h"

namespace orvex {
namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void ThrowWrite(const QString& path, const QString& what) {
    throw FileError(QStringLiteral("Не вдається записати архів %1: %2").arg(path, what),
                    ExplainFileError(path, FileAccess::Write));
}

// One file packed into the archive: where it is read from and the name it is stored under.
struct Entry {
    QString source;
    QString name;
};

// The state the engine's callbacks share with the backup: the caller's progress, and the first
// exception it threw, which stops the archive.
struct Progress {
    const std::function<void(int)>* report = nullptr;
    int entries = 1;
    int last = -1;
    std::exception_ptr stop;

    void Report(int percent) {
        if (stop || !report || !*report || percent <= last) return;
        last = percent;
        try {
            (*report)(percent);
        } catch (...) {
            stop = std::current_exception();
        }
    }
    // The engine reports the fraction of all entries written; the database (the first entry) fills
    // the first half of the bar and the photographs the second.
    void Fraction(double done) {
        const double position = done * entries;
        if (entries <= 1 || position < 1.0)
            Report(int(50.0 * std::min(position, 1.0)));
        else
            Report(50 + int(50.0 * (position - 1.0) / (entries - 1)));
    }
};

void OnProgress(zip_t*, double done, void* state) {
    static_cast<Progress*>(state)->Fraction(done);
}

int OnCancel(zip_t*, void* state) {
    return static_cast<Progress*>(state)->stop ? 1 : 0;
}

QString ZipError(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

// Adds a file, read from its source unless it comes already deflated.
void AddEntry(zip_t* archive, const Entry& entry, const DeflatedFile* deflated, const QString& part) {
    const QByteArray name = entry.name.toUtf8();
    zip_source_t* source = deflated ? DeflatedSource(archive, *deflated)
                                    : zip_source_file(archive, Native(entry.source).constData(), 0, -1);
    if (!source) ThrowWrite(part, ZipError(archive) + " (" + entry.source + ")");
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        ThrowWrite(part, ZipError(archive) + " (" + entry.name + ")");
    }
    const bool store = StoredWithoutCompression(entry.name);
    if (zip_set_file_compression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : 9) != 0)
        ThrowWrite(part, ZipError(archive));
}

// Reads the finished archive back: the entries must be exactly the ones written, and every entry
// must decompress with its checksum right.
void VerifyArchive(const QString& path, const QList<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(Native(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw FileError(QStringLiteral("Архів %1 не читається: %2").arg(path, text),
                        ExplainFileError(path, FileAccess::Read));
    }
    QString fault;
    if (zip_get_num_entries(archive, 0) != entries.size()) fault = QStringLiteral("кількість файлів");
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int i = 0; fault.isEmpty() && i < entries.size(); ++i) {
        const char* stored = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!stored || QString::fromUtf8(stored) != entries[i].name) {
            fault = entries[i].name;
            break;
        }
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_int64_t got = file ? 1 : -1;
        while (got > 0) got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (file && zip_fclose(file) != 0) got = -1;
        if (got < 0) fault = entries[i].name + ": " + ZipError(archive);
    }
    zip_discard(archive);
    if (!fault.isEmpty())
        throw FileError(QStringLiteral("Архів %1 пошкоджений: %2").arg(path, fault),
                        ExplainFileError(path, FileAccess::Write));
}

void RemoveQuietly(const QString& path) {
    if (!path.isEmpty() && QFileInfo::exists(path)) QFile::remove(path);
}

// The work of a backup (the database snapshot, its packed stream, the unfinished archive) lives in
// a hidden folder beside the target, held by a lock while the backup runs, so that whatever a killed
// run leaves is found and removed by the next run into the same folder.
const QString kWorkPrefix = QStringLiteral(".orvex-bkf-");
const QString kWorkLock = QStringLiteral("work.lock");
// Longer than any backup takes: a lock of another computer is only judged by its age.
constexpr int kStaleWorkMs = 12 * 60 * 60 * 1000;

void RemoveLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({kWorkPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QLockFile lock(dir.filePath(name + u'/' + kWorkLock));
        lock.setStaleLockTime(kStaleWorkMs);
        if (!lock.tryLock(0)) continue;  // another backup is at work there
        lock.unlock();
        QDir(dir.filePath(name)).removeRecursively();
    }
    // What earlier versions left: the unfinished archive and the packer's temporary beside it.
    for (const QString& name :
         dir.entryList({QStringLiteral("*.bkf.part"), QStringLiteral("*.bkf.part.*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    // ... and their work folders in the system's temporary folder, known by their only contents.
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& work : temp.entryInfoList({QStringLiteral("Orvex-??????")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList inside = QDir(work.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const bool ours = !inside.isEmpty() && std::all_of(inside.begin(), inside.end(), [](const QString& n) {
            return n == u"snapshot" || n == u"snapshot.deflated";
        });
        if (ours && work.lastModified().msecsTo(QDateTime::currentDateTime()) > kStaleWorkMs)
            QDir(work.filePath()).removeRecursively();
    }
}

}  // namespace

QString FullBackupName(const QString& chosenName) {
    return chosenName.contains(QStringLiteral(".bkf")) ? chosenName : chosenName + ".bkf";
}

bool StoredWithoutCompression(const QString& fileName) {
    static const QStringList kSuffixes = {
        QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("z"),   QStringLiteral("zip"),
        QStringLiteral("zoo"), QStringLiteral("arc"), QStringLiteral("lzh"), QStringLiteral("arj"),
        QStringLiteral("taz"), QStringLiteral("tgz"), QStringLiteral("lha"), QStringLiteral("rar"),
        QStringLiteral("ace"), QStringLiteral("cab"), QStringLiteral("gz"),  QStringLiteral("gzip"),
        QStringLiteral("jar")};
    for (const QString& suffix : kSuffixes)
        if (fileName.endsWith(u'.' + suffix, Qt::CaseInsensitive)) return true;
    return false;
}

namespace {

// The archive's work: `copyDatabase` writes the database's copy (a file snapshot or a server's dump)
// into the given path, which is packed under `databaseEntry` before the photographs.
QString WriteArchive(const QString& chosenName, const QString& databaseEntry,
                     const std::function<void(const QString&)>& copyDatabase, const QString& photoFolder,
                     const std::function<void(int)>& progress) {
    const QString target = QFileInfo(FullBackupName(chosenName)).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    RemoveLeftovers(folder);
    QTemporaryDir scratch(QDir(folder).filePath(kWorkPrefix + QStringLiteral("XXXXXX")));
    if (!scratch.isValid())
        throw FileError(QStringLiteral("Не вдається створити тимчасову папку: %1").arg(scratch.errorString()),
                        ExplainFileError(QDir(folder).filePath(kWorkPrefix), FileAccess::Write));
    QLockFile working(scratch.filePath(kWorkLock));
    working.tryLock(0);
    const QString snapshot = scratch.filePath(QStringLiteral("snapshot"));
    const QString part = scratch.filePath(QStringLiteral("archive.part"));
    PassStep("full: work folder made");

    Progress state;
    state.report = &progress;
    zip_t* archive = nullptr;
    try {
        state.Report(0);
        if (state.stop) std::rethrow_exception(state.stop);
        copyDatabase(snapshot);
        PassStep("full: database copied");

        // The database is deflated on every core first; it is the bulk of the work.
        const DeflatedFile packed =
            DeflateFile(snapshot, scratch.filePath(QStringLiteral("snapshot.deflated")), 9, [&](double done) {
                state.Report(int(50.0 * done));
                if (state.stop) std::rethrow_exception(state.stop);
            });
        QFile::remove(snapshot);
        PassStep("full: database packed");

        QList<Entry> entries = {{snapshot, databaseEntry}};
        if (!photoFolder.isEmpty()) {
            const QDir photos(photoFolder);
            for (const QFileInfo& file :
                 photos.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                entries.append({file.absoluteFilePath(), file.fileName()});
        }
        state.entries = int(entries.size());

        RemoveQuietly(part);
        int error = 0;
        archive = zip_open(Native(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString text = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            ThrowWrite(part, text);
        }
        zip_register_progress_callback_with_state(archive, 0.001, OnProgress, nullptr, &state);
        zip_register_cancel_callback_with_state(archive, OnCancel, nullptr, &state);
        for (int i = 0; i < entries.size(); ++i) AddEntry(archive, entries[i], i == 0 ? &packed : nullptr, part);

        const int closed = zip_close(archive);
        if (closed != 0) {
            const QString text = ZipError(archive);
            zip_discard(archive);
            archive = nullptr;
            if (state.stop) std::rethrow_exception(state.stop);
            ThrowWrite(part, text);
        }
        archive = nullptr;
        if (state.stop) std::rethrow_exception(state.stop);

        PassStep("full: archive written");
        VerifyArchive(part, entries);

        std::error_code renamed;
        std::filesystem::rename(std::filesystem::path(Native(part).toStdString()),
                                std::filesystem::path(Native(target).toStdString()), renamed);
        if (renamed) ThrowWrite(target, QString::fromStdString(renamed.message()));
        PassStep("full: in place");
    } catch (...) {
        if (archive) zip_discard(archive);
        RemoveQuietly(part);
        throw;
    }
    state.Report(100);
    return target;
}

}  // namespace

QString MakeFullBackup(const QString& chosenName, const QString& databaseFile, const QString& photoFolder,
                       const std::function<void(int)>& progress) {
    if (!QFileInfo::exists(databaseFile))
        throw FileError(QStringLiteral("Файл бази даних %1 не знайдено").arg(databaseFile),
                        ExplainFileError(databaseFile, FileAccess::Read));
    const auto snapshot = [&databaseFile](const QString& copy) {
        SnapshotDatabase(databaseFile, copy);
        QFile file(copy);  // the packed database keeps the date of the real one
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QFileInfo(databaseFile).lastModified(), QFileDevice::FileModificationTime);
    };
    return WriteArchive(chosenName, QFileInfo(databaseFile).fileName(), snapshot, photoFolder, progress);
}

QString MakeServerFullBackup(const QString& chosenName, const QString& conninfo, const QString& photoFolder,
                             const std::function<void(int)>& progress) {
    const auto dump = [&conninfo](const QString& copy) { DumpServerDatabase(conninfo, copy); };
    return WriteArchive(chosenName, kServerDumpEntry, dump, photoFolder, progress);
}

}  // namespace orvex
