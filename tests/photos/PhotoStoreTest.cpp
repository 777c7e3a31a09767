/*
 * Exercises the photo store functions against a real database in a temporary folder: adding tooth
 * photos and portraits from files or camera images, listing, re-describing and deleting them, and
 * undoing the work when an add fails. The fixture adds patient 7 and a 300x200 JPEG whose
 * modification time is set to a known earlier date. Photos() and Rows() report what is left in the
 * photo folder and the photos table, so every test can check files and rows together.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "Photograph.h"
#include "core/Errors.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "photos/PhotoStore.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

// A fixed "now" keeps the generated names predictable; for this timestamp the first free name is
// GDRN350.
const QDateTime kNow(QDate(2007, 4, 18), QTime(14, 35));

class PhotoStoreTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        // Portraits are stored on the patient's pac row, so that row must exist before SetPortrait
        // or PortraitOf can work.
        db.Exec(QStringLiteral("INSERT INTO pac(pid,pname) VALUES(7,\"Бондар Олег\")"));
        QDir().mkpath(Path("in"));
        ASSERT_TRUE(test::ToothPhotograph(QSize(300, 200)).save(Path("in/tooth.jpg"), "JPEG"));
        QFile file(Path("in/tooth.jpg"));
        // setFileTime only works on an open file, so the file is opened read-write just to change
        // its timestamp.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2006, 3, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
    }
    // The list is sorted by name so that comparisons with expected lists do not depend on
    // directory order.
    QStringList Photos() const { return QDir(PhotoFolder()).entryList(QDir::Files, QDir::Name); }
    int Rows() { return db.Query(QStringLiteral("SELECT * FROM photos")).Count(); }

};

TEST_F(PhotoStoreTest, AnAddedPhotoIsCopiedWithItsDateAndRecordedAsTyped) {
    const QString name =
        AddToothPhoto(db, 7, Path("in/tooth.jpg"), QStringLiteral("Зуб 36 \"до\""), QDate(2007, 4, 2), kNow);
    EXPECT_EQ(name, "GDRN350.jpg");
    EXPECT_EQ(Photos(), QStringList{"GDRN350.jpg"});
    EXPECT_EQ(test::ReadFile(PhotoFolder() + name), test::ReadFile(Path("in/tooth.jpg")));
    // The copy keeps the source file's modification time rather than taking the time it was
    // copied.
    EXPECT_EQ(QFileInfo(PhotoFolder() + name).lastModified(), QDateTime(QDate(2006, 3, 1), QTime(9, 0)));
    const orvex::Rows row = db.Query(QStringLiteral("SELECT pid, photo, descript, dat FROM photos"));
    ASSERT_EQ(row.Count(), 1);
    EXPECT_EQ(row.Value(0, 0).toInt(), 7);
    EXPECT_EQ(row.Value(0, 2).toString(), "Зуб 36 \"до\"");
    // The dat column holds a number, and DateOfNumber converts it back to the date that was passed
    // in.
    EXPECT_EQ(DateOfNumber(row.Value(0, 3).toDouble()), QDate(2007, 4, 2));

    // The list: the portrait first, then the tooth photos.
    EXPECT_EQ(SetPortrait(db, 7, Path("in/tooth.jpg"), kNow), "GDRN351.jpg");
    // GDRN350.jpg is already taken by the tooth photo, so the portrait gets counter 1.
    EXPECT_EQ(PortraitOf(db, 7), "GDRN351.jpg");
    // With true the portrait comes first, as a row with photoid -1 and a fixed description; with
    // false only the single tooth photo row remains.
    const orvex::Rows list = db.Query(ZubListSql(7, true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Value(0, QStringLiteral("photoid")).toInt(), -1);
    EXPECT_EQ(list.Value(0, QStringLiteral("descript")).toString(), "Фото пацієнта");
    EXPECT_EQ(list.Value(0, QStringLiteral("photo")).toString(), "GDRN351.jpg");
    EXPECT_EQ(db.Query(ZubListSql(7, false)).Count(), 1);
}

TEST_F(PhotoStoreTest, AFailedAddLeavesNeitherRowNorFile) {
    test::WriteFile(Path("in/notes.jpg"), "not a picture at all");
    // A file whose contents are not an image is refused, and so is a path that does not exist.
    EXPECT_THROW(AddToothPhoto(db, 7, Path("in/notes.jpg"), QString(), QDate(2007, 4, 2), kNow), Error);
    EXPECT_THROW(AddToothPhoto(db, 7, Path("in/missing.jpg"), QString(), QDate(2007, 4, 2), kNow), Error);
    EXPECT_THROW(SetPortrait(db, 7, Path("in/notes.jpg"), kNow), Error);
    // The database refuses the row: the copied file goes again.
    db.ExecNative(QStringLiteral("PRAGMA query_only=1"));
    // With query_only set, the INSERT fails after the file has already been copied; the empty
    // folder checked at the end shows that the copy was removed again.
    EXPECT_THROW(AddToothPhoto(db, 7, Path("in/tooth.jpg"), QString(), QDate(2007, 4, 2), kNow), Error);
    EXPECT_THROW(SetCapturedPortrait(db, 7, test::ToothPhotograph(QSize(64, 48)), kNow), Error);
    db.ExecNative(QStringLiteral("PRAGMA query_only=0"));
    // An empty frame from the camera.
    try {
        // A null QImage is refused before anything is written, with the message checked below.
        AddCapturedToothPhoto(db, 7, QImage(), QString(), QDate(2007, 4, 2), kNow);
        ADD_FAILURE() << "an empty frame was stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), "Не можу отримати зображення з відеопристрою !");
    }
    // After all of the failures above, no file, photos row or portrait reference is left behind.
    EXPECT_EQ(Photos(), QStringList());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(PortraitOf(db, 7), "");
}

TEST_F(PhotoStoreTest, CapturesAreBitmapsAndDeletingToleratesAMissingFile) {
    const QString captured =
        AddCapturedToothPhoto(db, 7, test::ToothPhotograph(QSize(64, 48)), QStringLiteral("камера"), QDate(2007, 4, 2), kNow);
    // Camera images are stored as bitmaps, so the extension is .bmp while the stem follows the
    // same rule.
    EXPECT_EQ(captured, "GDRN350.bmp");
    // QImageReader reads only the header, which confirms the stored bitmap kept the frame's 64x48
    // size.
    EXPECT_EQ(QImageReader(PhotoFolder() + captured).size(), QSize(64, 48));
    const int photoid = db.Query(QStringLiteral("SELECT photoid FROM photos")).Value(0, 0).toInt();
    UpdatePhotoInfo(db, photoid, QStringLiteral("36 після"), QDate(2007, 5, 1));
    EXPECT_EQ(db.Query(QStringLiteral("SELECT descript FROM photos")).Value(0, 0).toString(), "36 після");

    // The file is removed first, so DeleteToothPhoto must still delete the row when its file is
    // already gone.
    QFile::remove(PhotoFolder() + captured);
    DeleteToothPhoto(db, photoid, captured);
    EXPECT_EQ(Rows(), 0);

    SetCapturedPortrait(db, 7, test::ToothPhotograph(QSize(64, 48)), kNow);
    // DeletePortrait clears the pac reference and also removes the file, which the empty folder
    // below confirms.
    DeletePortrait(db, 7, PortraitOf(db, 7));
    EXPECT_EQ(PortraitOf(db, 7), "");
    EXPECT_EQ(Photos(), QStringList());
}

// The cases show that PhotoKind upper-cases everything after the first dot ("a.b.jpg" gives
// "B.JPG") and returns an empty string when there is no dot. Only an exact "JPG" or "BMP" counts
// as editable, so "B.JPG" and "JPEG" do not.
TEST(PhotoKinds, OnlyJpegAndBitmapCanBeEdited) {
    const struct {
        const char* name;
        const char* kind;
        bool editable;
    } cases[] = {
        {"GDRN350.jpg", "JPG", true}, {"scan.png", "PNG", false},  {"x.BMP", "BMP", true},
        {"a.b.jpg", "B.JPG", false},  {"фото.jpg", "JPG", true},   {"noext", "", false},
        {"x.jpeg", "JPEG", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhotoKind(QString::fromUtf8(c.name)), QString::fromUtf8(c.kind)) << c.name;
        EXPECT_EQ(IsEditableKind(QString::fromUtf8(c.name)), c.editable) << c.name;
    }
    // A 400x400 portrait produces no question, while 1200x800 produces one that quotes its size.
    EXPECT_EQ(LargePortraitQuestion({400, 400}), "");
    EXPECT_EQ(LargePortraitQuestion({1200, 800}),
              "Розмір фотографії пацієнта є великий (1200x800). Це може сповільнювати роботу системи. Бажаєте "
              "зменшити розмір фотографії ?");
}

}  // namespace
}  // namespace orvex
