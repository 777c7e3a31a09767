/*
 * Unpacks the zip package into a program folder in two passes. The first reads every entry's name
 * and size and rejects the whole package on any unreadable or unsafe name before anything is
 * written. The second writes each entry through a ".part" file that is renamed into place. An
 * existing file that belongs to one of the ExistingFileGroups raises that group's question once
 * through askKeep: a kept file is skipped, and a replaced database is first renamed aside with its
 * journals. Written and SetAside record the outcome for the caller.
 */
#include "installer/Package.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <memory>

namespace orvex::installer {
namespace {

// Upper case because it is compared with the upper-cased relative name, matching "data/data.base"
// in the groups.
const QString kDatabase = QStringLiteral("DATA/DATA.BASE");
// Suffixes of the files that are moved along with the database.
const QStringList kJournals = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The archive is only read, so it is discarded rather than written back, and unique_ptr does this
// on every throw.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

QString WriteError(const QString& file, const QString& reason) {
    return QStringLiteral("Не вдається записати файл %1: %2").arg(QDir::toNativeSeparators(file), reason);
}

// Inside the program folder: relative, no ".." step, forward slashes only.
bool SafeName(const QString& name) {
    // Example: "config/menus.cfg" passes; "/etc/x", "a\b" and "a/../b" are refused. Repeated
    // slashes are harmless because empty steps are skipped.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0))) return false;
    const QStringList steps = name.split(u'/', Qt::SkipEmptyParts);
    return !steps.isEmpty() && !steps.contains(QStringLiteral("..")) && !steps.contains(QStringLiteral("."));
}

bool Exists(const QString& path) {
    // QFileInfo::exists follows links, so a dangling symlink also counts as present and is not
    // overwritten blindly.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A replaced database is kept beside the new one, with its journals, rather than deleted: the
// answer may have been a slip, and a journal left behind would be applied to the new file.
QString SetDatabaseAside(const QString& database) {
    const QString folder = QFileInfo(database).absolutePath() + u'/';
    // Takes the first free number: if data.bas1 or any of its journals exists, data.bas2 is tried,
    // and so on. A failed rename of the database itself returns empty.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("data.bas%1").arg(n);
        bool taken = Exists(folder + name);
        for (const QString& j : kJournals) taken = taken || Exists(folder + name + j);
        if (taken) continue;
        if (!QFile::rename(database, folder + name)) return {};
        for (const QString& j : kJournals)
            if (Exists(database + j)) QFile::rename(database + j, folder + name + j);
        // A relative name with a lower-case "data/" prefix, as reported through SetAside.
        return QStringLiteral("data/") + name;
    }
}

}  // namespace

const QList<FileGroup>& ExistingFileGroups() {
    // Built once, on the first call, by a static local initialiser.
    static const QList<FileGroup> groups = [] {
        // The installer's list as it stands: question lines begin with ">>", member lines follow.
        const QStringList lines = {
            QStringLiteral(">>Виявнені настройки меню. Залишити їх?"),
            QStringLiteral("config/an.mns"),
            QStringLiteral("config/diag.mns"),
            QStringLiteral("config/lik.mns"),
            QStringLiteral("config/sk.mns"),
            QStringLiteral("config/menus.cfg"),
            QStringLiteral(">>Виявлені загальні настройки системи. Залишити їх?"),
            QStringLiteral("config/sdata.opt"),
            QStringLiteral("config/net.opt"),
            QStringLiteral(">>Виявлена база карток пацієнтів та назначень. Залишити їх?"),
            QStringLiteral("data/data.base"),
        };
        QList<FileGroup> list;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral(">>")))
                list.append({line.mid(2), {}});
            else
                list.last().files << line.toUpper();
        }
        return list;
    }();
    return groups;
}

// Example: "config/lik_x.mns" becomes "config/likіx.mns"; a name containing "beckup" is installed
// as packed.
QString InstalledName(const QString& packedName) {
    if (!packedName.contains(u'_')) return packedName;
    QString renamed = packedName;
    renamed.replace(u'_', QChar(0x0456));
    return renamed.contains(QStringLiteral("beckup")) ? packedName : renamed;
}

// Case-insensitive: true for any file listed in a group and for anything under data/, bkp/ or
// photo/.
bool IsUserData(const QString& relativeName) {
    const QString upper = relativeName.toUpper();
    for (const FileGroup& g : ExistingFileGroups())
        if (g.files.contains(upper)) return true;
    for (const char* folder : {"DATA/", "BKP/", "PHOTO/"})
        if (upper.startsWith(QLatin1String(folder))) return true;
    return false;
}

PackageUnpacker::PackageUnpacker(QString package, QString target)
    : m_package(std::move(package)), m_target(QDir(target).absolutePath()) {}

void PackageUnpacker::Unpack() {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(Native(m_package).constData(), ZIP_RDONLY, &error));
    if (!archive) throw InstallError{kDamagedPackage};
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Zero entries and the -1 error result both mean the package is unusable.
    if (count <= 0) throw InstallError{kDamagedPackage};

    // Every name is checked before the first file is written.
    QStringList names;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !st.name)
            throw InstallError{kDamagedPackage};
        const QString name = QString::fromUtf8(st.name);
        if (!SafeName(name)) throw InstallError{kDamagedPackage};
        names << name;
        // Uncompressed sizes are summed so progress can be given as a share of bytes.
        total += qint64(st.size);
    }

    // Answers are per group, so one question covers every file of that group.
    QHash<int, bool> keep;  // group index → the answer for the rest of the run
    qint64 done = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString packed = names[int(i)];
        const bool folder = packed.endsWith(u'/');
        // A folder entry loses its trailing slash before the name is converted, so "a_b/" becomes
        // the folder "aіb".
        const QString relative = InstalledName(folder ? packed.chopped(1) : packed);
        const QString path = m_target + u'/' + relative;
        // Example: 30 of 120 bytes done gives 25. An empty package total gives 0 instead of
        // dividing by zero.
        if (progress) progress(relative, total > 0 ? int(done * 100 / total) : 0);

        if (folder) {
            if (!QDir().mkpath(path)) throw InstallError{WriteError(path, QStringLiteral("не вдається створити каталог"))};
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The size here serves only to count a kept file toward progress.
        zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st);

        if (Exists(path)) {
            const QString upper = relative.toUpper();
            const QList<FileGroup>& groups = ExistingFileGroups();
            for (int g = 0; g < groups.size(); ++g) {
                if (!groups[g].files.contains(upper)) continue;
                // Asked only when a file already exists, and only for the first group listing it;
                // without an askKeep handler the answer is to replace.
                if (!keep.contains(g)) keep[g] = askKeep && askKeep(groups[g].question);
                break;
            }
            bool kept = false;
            // A file is kept if any group listing it was answered with keep.
            for (int g = 0; g < groups.size(); ++g)
                if (groups[g].files.contains(upper) && keep.value(g)) kept = true;
            if (kept) {
                done += qint64(st.size);
                continue;
            }
            // Replacing the database renames the old one aside first; if that fails the file is
            // reported as busy.
            if (upper == kDatabase) {
                const QString aside = SetDatabaseAside(path);
                if (aside.isEmpty()) throw InstallError{WriteError(path, QStringLiteral("файл зайнятий"))};
                m_setAside << aside;
            }
        }

        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw InstallError{WriteError(path, QStringLiteral("не вдається створити каталог"))};
        // Written under another name and renamed over the old file when complete, so a failure
        // leaves the old file whole.
        const QString part = path + ".part";
        // Truncate clears a ".part" left by an interrupted earlier run.
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw InstallError{WriteError(path, out.errorString())};
        zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!entry) {
            out.remove();
            throw InstallError{kDamagedPackage};
        }
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
            // A negative count is a read error; zero is the end of the entry.
            if (n < 0) ok = false;
            if (n <= 0) break;
            if (out.write(buffer.constData(), n) != n) {
                zip_fclose(entry);
                const QString reason = out.errorString();
                out.remove();
                throw InstallError{WriteError(path, reason)};
            }
            done += n;
        }
        zip_fclose(entry);
        if (!ok) {
            out.remove();
            throw InstallError{kDamagedPackage};
        }
        // Data reaches the disk before the rename, so the new file never replaces the old one
        // half-written.
        if (!out.flush() || ::fsync(out.handle()) != 0) {
            const QString reason = out.errorString();
            out.remove();
            throw InstallError{WriteError(path, reason)};
        }
        out.close();

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        mode_t mode = 0644;
        // The Unix mode sits in the high 16 bits, as orvex-mkpak stores it; the owner-execute bit
        // (0100) decides 0755 over 0644.
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0100))
            mode = 0755;
        ::chmod(Native(part).constData(), mode);
        // Renaming over the old path replaces it in one step.
        if (std::rename(Native(part).constData(), Native(path).constData()) != 0) {
            QFile::remove(part);
            throw InstallError{WriteError(path, QStringLiteral("файл зайнятий"))};
        }
        // The installed name, not the packed one, and only after the file is in place.
        m_written << relative;
    }
    // The final call passes an empty name and 100.
    if (progress) progress(QString(), 100);
}

}  // namespace orvex::installer
