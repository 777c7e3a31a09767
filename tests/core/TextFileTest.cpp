/*
 * Tests WriteTextLines and ReadTextLines, which store each line in Windows-1251 and end every
 * line, the last one too, with CRLF. Reading also accepts bare LF and a missing final line end.
 * EncodeWin1251 writes letters the code page lacks as "?", except the apostrophe forms, which map
 * to one it has, and UnstorableLetters lists those letters. A missing file or folder throws
 * FileError with a Ukrainian message. A write replaces the whole file or, when it fails, leaves
 * the old one untouched, with no temporary file left behind. Each test works in a QTemporaryDir of
 * its own, removed with its contents when the fixture is destroyed.
 */
#include "core/TextFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "core/Errors.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using test::ReadFile;
using test::WriteFile;

class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    QTemporaryDir dir;
};

TEST_F(TextFileTest, UkrainianLinesRoundTripAsWin1251WithCrLf) {
    const QStringList lines = {QStringLiteral("ZAKLAD=Стоматологія «Усмішка» №2"), QStringLiteral(""),
                               QStringLiteral("ґанок їжак Єва і`мя")};
    WriteTextLines(path("a.opt"), lines);

    const QByteArray bytes = ReadFile(path("a.opt"));
    EXPECT_TRUE(bytes.startsWith("ZAKLAD=\xD1\xF2\xEE"));  // С т о in Windows-1251
    EXPECT_TRUE(bytes.contains("\r\n\r\n\xB4"));           // the empty line, then ґ
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Three line ends for three lines: the empty line and the last line each get their own CRLF.
    EXPECT_EQ(bytes.count('\n'), 3);
    EXPECT_EQ(ReadTextLines(path("a.opt")), lines);
}

// A letter the code page lacks never reaches a file as a control byte: the apostrophe forms become
// the one it has, any other such letter "?".
TEST_F(TextFileTest, LettersTheCodePageLacksNeverBecomeControlBytes) {
    // Each case gives the text, the exact bytes EncodeWin1251 must produce, and what
    // UnstorableLetters must report. "a😀b😀" reports "😀" once, so a repeated letter is listed once.
    // In "Ωmega?" only Ω is reported, because a typed "?" can be stored.
    const struct {
        QString text;
        QByteArray bytes;
        QString unstorable;
    } cases[] = {
        {QStringLiteral("Подвірʼя"), "\xCF\xEE\xE4\xE2\xB3\xF0\x92\xFF", {}},  // ʼ as ’
        {QStringLiteral("Подвір’я"), "\xCF\xEE\xE4\xE2\xB3\xF0\x92\xFF", {}},
        {QStringLiteral("Дем'ян Дем`ян"), "\xC4\xE5\xEC'\xFF\xED \xC4\xE5\xEC`\xFF\xED", {}},
        {QStringLiteral("Łódź"), "??d?", QStringLiteral("Łóź")},
        {QStringLiteral("a😀b😀"), "a?b?", QStringLiteral("😀")},
        {QStringLiteral("Ωmega?"), "?mega?", QStringLiteral("Ω")},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = EncodeWin1251(c.text);
        EXPECT_EQ(bytes, c.bytes) << c.text.toStdString();
        EXPECT_FALSE(bytes.contains('\x1A')) << c.text.toStdString();
        EXPECT_EQ(UnstorableLetters(c.text), c.unstorable) << c.text.toStdString();
    }
    // The writer uses the same encoding, so "?" is what comes back, not the lost letters.
    WriteTextLines(path("m.cfg"), {QStringLiteral("Łódź")});
    EXPECT_EQ(ReadTextLines(path("m.cfg")), QStringList{QStringLiteral("??d?")});
}

TEST_F(TextFileTest, BareLineFeedsAndAMissingFinalLineEndStillSplitLines) {
    // Three lines come back: a bare LF, CRLF and the end of the file each end a line.
    WriteFile(path("b.txt"), "one\ntwo\r\nthree");
    EXPECT_EQ(ReadTextLines(path("b.txt")), (QStringList{"one", "two", "three"}));
}

TEST_F(TextFileTest, MissingFileThrows) {
    EXPECT_THROW(ReadTextLines(path("absent.opt")), FileError);
}

TEST_F(TextFileTest, WriteIntoMissingFolderThrowsAndCreatesNothing) {
    // The failed write creates neither the folder nor the file.
    EXPECT_THROW(WriteTextLines(path("nowhere/a.opt"), {"A=1"}), FileError);
    EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

// The user reads what went wrong in Ukrainian; the file system's own words stay in the text.
TEST_F(TextFileTest, ErrorsExplainWhatWentWrong) {
    try {
        ReadTextLines(path("absent.opt"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        // The shown path uses the platform's native separators, while the details keep the path as
        // it was passed.
        EXPECT_EQ(e.Shown(), "Файл " + QDir::toNativeSeparators(path("absent.opt")) + " не знайдено.");
        EXPECT_TRUE(e.Details().contains(path("absent.opt"))) << e.Details().toStdString();
    }
    try {
        WriteTextLines(path("nowhere/a.opt"), {"A=1"});
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(e.Shown(),
                  "Папку " + QDir::toNativeSeparators(path("nowhere")) + " не знайдено, файл не записано.");
    }
}

TEST_F(TextFileTest, RewriteReplacesTheWholeOldFile) {
    WriteTextLines(path("c.opt"), {"A=1", "B=2", "C=3"});
    WriteTextLines(path("c.opt"), {"A=9"});
    // The shorter text replaces the file entirely, with nothing of the longer old text left at its
    // end.
    EXPECT_EQ(ReadFile(path("c.opt")), "A=9\r\n");
    // No temporary file of the atomic write stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"c.opt"});
}

TEST_F(TextFileTest, FailedWriteLeavesTheOldFileWhole) {
    WriteTextLines(path("d.opt"), {"A=1", "B=2"});
    const QByteArray before = ReadFile(path("d.opt"));

    // A file size limit stands in for a full disk: the new text cannot be written completely.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // When a write goes past RLIMIT_FSIZE, the process gets SIGXFSZ, which would end it by
    // default. With the signal ignored, the write fails and WriteTextLines has to report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The new text is "A=" plus 100 letters, well over 16 bytes, so it cannot be written whole.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        WriteTextLines(path("d.opt"), {"A=" + QString(100, u'я'), "B=3"});
    } catch (const FileError&) {
        threw = true;
    }
    // The limit and the handler are restored before any check, so that later tests in this process
    // write normally.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    // The failed write left the old content as it was and left no temporary file beside it.
    EXPECT_EQ(ReadFile(path("d.opt")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"d.opt"});
}

}  // namespace
}  // namespace orvex
