/*
 * Checks that TightenPrivateFolders narrows the record folders under a program root to 0700 and
 * their files to 0600, and returns the changed paths relative to that root. It also checks that
 * TightenedText turns the list into one message, and that UseOwnerOnlyFileModes makes later files
 * and folders owner-only. The test sets umask to 0 so that new files come out readable by
 * everyone, and it restores the saved mask at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/PrivateFiles.h"

namespace orvex {
namespace {

// Returns just the permission bits of the path, or -1 when stat fails.
int Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void Touch(const QString& path) {
    QFile file(path);
    // An ASSERT inside this void helper returns from Touch only, so the calling test goes on after
    // a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A start under umask 000 finds the records readable by everyone: they are tightened once and
// said; what the program makes afterwards is owner-only from the start.
TEST(PrivateFilesTest, StartUnderAnOpenUmaskLeavesOnlyOwnerOnlyRecords) {
    const mode_t saved = ::umask(0);
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char* folder : {"data", "bkp", "photo", "config", "help"}) ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    ASSERT_TRUE(root.mkpath("photo/2026"));
    Touch(root.filePath("data/data.base"));
    Touch(root.filePath("bkp/20261105.bkp"));
    Touch(root.filePath("photo/2026/a.jpg"));
    Touch(root.filePath("config/sdata.opt"));
    Touch(root.filePath("help/index.html"));
    ASSERT_EQ(Mode(root.filePath("data/data.base")), 0666);

    // The root itself and help/ are never listed, while nested folders such as photo/2026 and the
    // files inside them are.
    QStringList changed = TightenPrivateFolders(dir.path());
    changed.sort();
    EXPECT_EQ(changed, QStringList({"bkp", "bkp/20261105.bkp", "config", "config/sdata.opt", "data",
                                    "data/data.base", "photo", "photo/2026", "photo/2026/a.jpg"}));
    for (const char* folder : {"data", "bkp", "photo", "photo/2026", "config"})
        EXPECT_EQ(Mode(root.filePath(QString::fromLatin1(folder))), 0700) << folder;
    for (const char* file : {"data/data.base", "bkp/20261105.bkp", "photo/2026/a.jpg", "config/sdata.opt"})
        EXPECT_EQ(Mode(root.filePath(QString::fromLatin1(file))), 0600) << file;
    EXPECT_EQ(Mode(root.filePath("help/index.html")), 0666) << "the program's own files are not records";
    // The message names only the top-level folders that changed, sorted, inside the parentheses.
    EXPECT_EQ(TightenedText(changed),
              "Дані пацієнтів були доступні іншим користувачам цього комп`ютера (bkp, config, data, photo). "
              "Доступ закрито: тепер їх може читати лише власник.");
    // A second run finds everything already narrowed, returns an empty list, and so shows no
    // message.
    EXPECT_TRUE(TightenPrivateFolders(dir.path()).isEmpty()) << "said once";

    // From here on, new files and folders get 0600 and 0700 even though the umask is still 0.
    UseOwnerOnlyFileModes();
    Touch(root.filePath("bkp/20261106.bkp"));
    ASSERT_TRUE(root.mkpath("photo/2027"));
    EXPECT_EQ(Mode(root.filePath("bkp/20261106.bkp")), 0600);
    EXPECT_EQ(Mode(root.filePath("photo/2027")), 0700);
    ::umask(saved);
}

}  // namespace
}  // namespace orvex
