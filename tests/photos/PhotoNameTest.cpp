/*
 * Checks that MakePhotoName turns a timestamp into a name stem, with the date and time taking one
 * character each, followed by the lowest counter that no file in the target folder already uses.
 * ProgramFolderTest supplies the temporary folder that Path() resolves into.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "photos/PhotoName.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using test::ProgramFolderTest;

class PhotoNameTest : public ProgramFolderTest {};

TEST_F(PhotoNameTest, DateAndTimeBecomeOneCharacterEachThenTheFirstFreeCounter) {
    const struct {
        QDateTime now;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2007, 4, 18), QTime(14, 35)), "GDRN350"},
        {QDateTime(QDate(2010, 1, 1), QTime(0, 5)), "JAA_E0"},
        {QDateTime(QDate(2031, 12, 31), QTime(23, 31)), "+L+W+0"},
        {QDateTime(QDate(2032, 10, 30), QTime(20, 59)), "32J%T590"},
        {QDateTime(QDate(2000, 2, 27), QTime(1, 28)), "_B@A#0"},
    };
    // Every case writes into the same empty "photo" folder, so nothing is taken and each name ends
    // with counter 0.
    for (const auto& c : cases)
        EXPECT_EQ(MakePhotoName(QStringLiteral(".jpg"), c.now, Path("photo")), QString::fromUtf8(c.name)) << c.name;
}

TEST_F(PhotoNameTest, TakenNamesAreSkippedByExtensionAndAMissingFolderIsMade) {
    const QDateTime now(QDate(2007, 4, 18), QTime(14, 35));
    test::WriteFile(Path("photo/GDRN350.jpg"), "x");
    test::WriteFile(Path("photo/GDRN351.jpg"), "x");
    // GDRN350 and GDRN351 already exist, so 2 is the first free counter; the trailing slash on the
    // folder makes no difference.
    EXPECT_EQ(MakePhotoName(QStringLiteral(".jpg"), now, Path("photo/")), "GDRN352");
    // The same stem is free for ".bmp" because only files with the requested extension count as
    // taken.
    EXPECT_EQ(MakePhotoName(QStringLiteral(".bmp"), now, Path("photo/")), "GDRN350");
    EXPECT_EQ(MakePhotoName(QStringLiteral(".jpg"), now, Path("elsewhere/photo")), "GDRN350");
    // The folder did not exist beforehand; MakePhotoName created it while choosing the name.
    EXPECT_TRUE(QDir(Path("elsewhere/photo")).exists());
}

}  // namespace
}  // namespace orvex
