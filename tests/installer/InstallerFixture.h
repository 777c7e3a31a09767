/*
 * Shared setup for the installer tests. WritePackage builds a zip package with libzip from a list
 * of Packed entries. InstallerTest gives each test a fresh temporary folder holding a home, the
 * target program folder and four shortcut folders. Path, Target and InTarget build every path from
 * that one temporary root, so each test's files vanish with it. Tree lists a folder's contents so
 * whole results can be compared, and kProgram is the package most tests unpack.
 */
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "installer/Shortcuts.h"
#include "support/ProgramFolder.h"

namespace orvex::installer::test {

using orvex::test::ReadFile;
using orvex::test::WriteFile;

// One entry of a test package; executable chooses which Unix mode is written for it.
struct Packed {
    QByteArray name;
    QByteArray bytes;
    bool executable = false;
};

// A package as the build makes it, from a list of entries (a name ending in "/" is a folder).
inline void WritePackage(const QString& file, const QList<Packed>& entries) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const Packed& e : entries) {
        zip_int64_t i;
        if (e.name.endsWith('/')) {
            i = zip_dir_add(z, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* s = zip_source_buffer(z, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
            i = zip_file_add(z, e.name.constData(), s, ZIP_FL_ENC_UTF_8);
        }
        ASSERT_GE(i, 0) << e.name.constData();
        // The upper 16 bits of the external attributes hold the Unix mode. 0100755 is a regular
        // file with rwx for the owner and rx for others; 0100644 drops the execute bits. The
        // unpacker's executable checks rest on this.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                          (e.executable ? 0100755u : 0100644u) << 16);
    }
    // libzip writes the archive only on close, reading the entries' buffers then, so the entries
    // list must still be alive here.
    ASSERT_EQ(zip_close(z), 0);
}

// A temporary home: the package, the program folder to install into and the shortcut folders.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folders = {Path("home/.local/share/applications"), Path("home/.local/share/desktop-directories"),
                     Path("home/.config/menus/applications-merged"), Path("home/Стільниця")};
    }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Target() const { return Path("home/Мої програми/Orvex"); }
    QString InTarget(const QString& relative) const { return Target() + u'/' + relative; }
    const ShortcutFolders& Folders() const { return m_folders; }

    // Everything under a folder, relative and sorted.
    static QStringList Tree(const QString& root) {
        // Folders appear only through the files under them, so an empty folder such as bkp is not
        // listed and needs its own check.
        QStringList names;
        QDir dir(root);
        if (!dir.exists()) return names;
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir())
                for (const QString& inner : Tree(info.filePath())) names << info.fileName() + u'/' + inner;
            else
                names << info.fileName();
        }
        names.sort();
        return names;
    }

    const QList<Packed> kProgram = {
        {"config/", {}},
        {"data/", {}},
        {"bkp/", {}},
        {"Orvex", "new program", true},
        {"OrvexRecovery", "new recovery", true},
        {"config/ukr.lng", "new language"},
        {"config/sdata.opt", "new workstation settings"},
        {"config/net.opt", "new practice settings"},
        {"config/menus.cfg", "new quick menus"},
        {"config/sk.mns", "new complaints"},
        {"data/data.base", "new database"},
    };

private:
    QTemporaryDir m_dir;
    ShortcutFolders m_folders;
};

}  // namespace orvex::installer::test
