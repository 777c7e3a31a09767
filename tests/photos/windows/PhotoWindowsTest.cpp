/*
 * Drives the photo window and its resize, information and video dialogs through the card file
 * fixture, with the patient Бондар Олег selected. The prompts object is loaded with answers before
 * the action that asks for them, and WhenModal is given the code to run inside the next modal
 * dialog before that dialog is opened. InPhotos uses this to open the photo window from the card's
 * button, run the work inside it, and then accept it. The tests check the image shown, the files
 * in the photo folder, the stored rows, the prompts seen, and what was sent over the network and
 * through the notifications.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "CardFileFixture.h"
#include "Photograph.h"
#include "widgets/DateField.h"
#include "core/Paths.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "patients/CardPage.h"
#include "patients/TKartForm.h"
#include "photos/PhotoView.h"
#include "photos/TImageInfoForm.h"
#include "photos/TPhotosForm.h"
#include "photos/TResizeForm.h"
#include "photos/TVideoForm.h"

namespace orvex {
namespace {

using test::CardFileTest;

class PhotoWindowsTest : public CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        // A landscape 1200x800 and a portrait 900x1200 JPEG are prepared; both are large enough to
        // trigger the large-portrait question.
        AddPatientRow(1, QStringLiteral("Бондар Олег"), 1);
        QDir().mkpath(Path("in"));
        ASSERT_TRUE(test::ToothPhotograph().save(Path("in/molars.jpg"), "JPEG", 90));
        ASSERT_TRUE(test::ToothPhotograph(QSize(900, 1200)).save(Path("in/face.jpg"), "JPEG", 90));
        windows.kart->show();
        // Selecting patient 1 on the card makes the photo window open for that patient.
        ASSERT_TRUE(windows.kart->patients().Locate(QStringLiteral("pid"), 1));
    }
    TPhotosForm& photos() { return *windows.photos; }
    PhotoView& view() { return *photos().ui.view; }
    // This reads only the size from the file's header, so it shows what was written to disk rather
    // than what the view holds.
    QSize OnDisk(const QString& name) { return QImageReader(PhotoFolder() + name).size(); }
    QString Stored(const QString& sql) { return Scalar(sql).toString(); }

    // Answers the photo information dialog with a description and a date.
    void Describe(const QString& text, const QDate& date) {
        // Describe has to be called before the action that opens the information dialog; the
        // lambda then fills in both fields and confirms.
        WhenModal([text, date] {
            auto* info = qobject_cast<TImageInfoForm*>(QApplication::activeModalWidget());
            // An ASSERT inside the lambda only leaves the lambda, not the test.
            ASSERT_TRUE(info);
            info->ui.descript->setPlainText(text);
            info->ui.date->SetValue(date);
            info->Confirm();
        });
    }
    // Runs `work` inside the photo window opened from the card file's "Додатково".
    void InPhotos(const std::function<void()>& work) {
        // Accepting the photo window after the work ends its modal loop, so the button click below
        // can return.
        WhenModal([this, work] {
            work();
            photos().accept();
        });
        // This click opens the photo window modally, and the code queued above runs while it is
        // open.
        windows.kart->ui.card->ui.photosButton->click();
    }
};

TEST_F(PhotoWindowsTest, AToothPhotoIsAddedRotatedCroppedDescribedAndDeleted) {
    // Cleared first so that only the messages sent during this test are compared at the end.
    network->sent.clear();
    InPhotos([this] {
        EXPECT_EQ(photos().windowTitle(), "Пацієнт: Бондар Олег");
        EXPECT_FALSE(view().HasImage());
        // This answers the file prompt that AddPhoto shows.
        prompts.AnswerText(Path("in/molars.jpg"));
        Describe(QStringLiteral("Моляри, вигляд зверху"), QDate(2007, 4, 2));
        photos().AddPhoto();
        ASSERT_EQ(photos().list().Count(), 1);
        const QString file = photos().list().Text(QStringLiteral("photo"));
        ASSERT_TRUE(view().HasImage());
        // The view holds the full 1200x800 picture, not the size it is drawn at in the panel.
        EXPECT_EQ(view().image().size(), QSize(1200, 800));
        EXPECT_TRUE(photos().ui.rotateLeft->isEnabled());
        // Removing the portrait is disabled because the selected row is a tooth photo.
        EXPECT_FALSE(photos().ui.removePortrait->isEnabled());
        SaveScreen(&photos(), QStringLiteral("photos-viewer"));

        // Rotated and undone: the file is untouched.
        photos().Rotate(Rotation::Right);
        EXPECT_EQ(view().image().size(), QSize(800, 1200));
        EXPECT_TRUE(photos().ui.undo->isEnabled());
        photos().Undo();
        EXPECT_EQ(view().image().size(), QSize(1200, 800));

        // Rotated, then the list moves on: the turned picture is written over its file.
        photos().Rotate(Rotation::Left);
        prompts.AnswerText(Path("in/face.jpg"));
        Describe(QStringLiteral("Фронтальні"), QDate(2007, 4, 3));
        photos().AddPhoto();
        // Adding the second photo moved the selection away, which wrote the pending left turn to
        // the first file and cleared the modified state.
        EXPECT_EQ(OnDisk(file), QSize(800, 1200));
        EXPECT_FALSE(photos().IsModified());

        // A frame drawn with the selection tool is cut out at the picture's scale.
        photos().list().Locate(QStringLiteral("photo"), file);
        photos().ui.select->click();
        // shown is the picture's rectangle inside the view; the mouse positions are taken relative
        // to it so that they land on the picture.
        const QRect shown = view().shown();
        QTest::mousePress(&view(), Qt::LeftButton, {}, shown.topLeft() + QPoint(10, 10));
        QTest::mouseMove(&view(), shown.topLeft() + QPoint(60, 110));
        // The drag spans a frame of 50x100 view points, from (10,10) to (60,110).
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, shown.topLeft() + QPoint(60, 110));
        EXPECT_TRUE(photos().ui.crop->isEnabled());
        photos().Crop();
        // The picture is 800 wide after the turn, so shown.width()/800 is view points per pixel;
        // at a width of 400 that is 0.5, and the frame becomes 100x200 pixels.
        const double scale = double(shown.width()) / 800;
        EXPECT_EQ(view().image().size(), QSize(qRound(50 / scale), qRound(100 / scale)));

        // The description and date.
        Describe(QStringLiteral("Моляри \"після\""), QDate(2007, 5, 1));
        // EditInfo opens the information dialog that Describe answers, then rebuilds the list.
        photos().EditInfo();
        EXPECT_FALSE(photos().IsModified());  // moving to the rebuilt list wrote the crop
        EXPECT_EQ(OnDisk(file), QSize(qRound(50 / scale), qRound(100 / scale)));
        EXPECT_EQ(Stored("SELECT descript FROM photos WHERE photo=\"" + file + "\""), "Моляри \"після\"");

        // Deleted, with its file.
        photos().list().Locate(QStringLiteral("photo"), file);
        // Confirms the deletion; the question's text is checked once the window has closed.
        prompts.AnswerYes();
        photos().DeletePhoto();
        EXPECT_FALSE(QFileInfo::exists(PhotoFolder() + file));
        // Only the photo added from face.jpg remains.
        EXPECT_EQ(photos().list().Count(), 1);
    });
    EXPECT_TRUE(prompts.Saw(
        "Фотографія буде безповоротньо видалена!\n\rВи дійсно бажаєте видалити фотографію Моляри \"після\" ?"));
    // The whole session, with its two adds, edits and delete, sends a single cardrefresh.
    EXPECT_EQ(network->sent, QStringList{"cardrefresh"});
}

TEST_F(PhotoWindowsTest, APortraitIsReplacedAndShrunk) {
    InPhotos([this] {
        prompts.AnswerText(Path("in/molars.jpg"));
        // molars.jpg is 1200x800, which triggers the question about shrinking.
        prompts.AnswerNo();  // not shrunk this time
        photos().NewPortrait();
        const QString first = Stored(QStringLiteral("SELECT photo FROM pac WHERE pid=1"));
        ASSERT_FALSE(first.isEmpty());
        // The portrait is the selected row, and it carries photoid -1 in the list.
        EXPECT_EQ(photos().list().Int(QStringLiteral("photoid")), -1);
        EXPECT_TRUE(photos().ui.removePortrait->isEnabled());
        // The information button is disabled while the portrait row is selected.
        EXPECT_FALSE(photos().ui.info->isEnabled());

        // The answers are used in order: replace the portrait, choose face.jpg, agree to shrink;
        // then the resize dialog opens.
        prompts.AnswerYes();  // replace
        prompts.AnswerText(Path("in/face.jpg"));
        prompts.AnswerYes();  // shrink
        WhenModal([] {
            auto* resize = qobject_cast<TResizeForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(resize);
            EXPECT_EQ(resize->ui.current->text(), "Теперішній розмір: 900x1200 точок.");
            // The preselected choice keeps the aspect ratio at a height of 126: 900*126/1200 =
            // 94.5, which rounds to 95.
            EXPECT_EQ(resize->ui.choices->currentItem()->text(), "95x126");
            SaveScreen(resize, QStringLiteral("photos-resize"));
            resize->Confirm();
        });
        photos().NewPortrait();
        EXPECT_EQ(view().image().size(), QSize(95, 126));
        const QString second = Stored(QStringLiteral("SELECT photo FROM pac WHERE pid=1"));
        EXPECT_NE(second, first);
        EXPECT_TRUE(QFileInfo::exists(PhotoFolder() + first));  // the old portrait stays in the folder
    });
    const QString portrait = Stored(QStringLiteral("SELECT photo FROM pac WHERE pid=1"));
    EXPECT_EQ(OnDisk(portrait), QSize(95, 126));  // written when the window closed
    // Each of the two pictures was asked about, with its own size quoted in the question.
    for (const char* size : {"1200x800", "900x1200"})
        EXPECT_TRUE(prompts.Saw(QStringLiteral("Розмір фотографії пацієнта є великий (%1). Це може сповільнювати "
                                               "роботу системи. Бажаєте зменшити розмір фотографії ?")
                                    .arg(QString::fromLatin1(size))))
            << size;
    // The card's patient row already shows the new portrait's file name.
    EXPECT_EQ(windows.kart->patients().Text(QStringLiteral("photo")), portrait);

    // Deleted: the card shows no photo.
    InPhotos([this] {
        prompts.AnswerYes();
        photos().RemovePortrait();
        EXPECT_EQ(photos().list().Count(), 0);
    });
    // Removing the portrait sets pac.photo to NULL, not to an empty string.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT photo FROM pac WHERE pid=1")).isNull());
    EXPECT_FALSE(QFileInfo::exists(PhotoFolder() + portrait));
}

TEST_F(PhotoWindowsTest, OtherKindsAreViewedOnlyAndMissingFilesSaidSo) {
    // The files go straight into the photo folder, and their rows are inserted with the
    // #month/day/year# date literal.
    ASSERT_TRUE(test::ToothPhotograph(QSize(200, 150)).save(Path("photo/scan.png"), "PNG"));
    ctx.db.Exec(QStringLiteral("INSERT INTO photos(pid,photo,descript,dat) VALUES(1,\"scan.png\",\"Скан\",#4/2/2007#)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO photos(pid,photo,descript,dat) VALUES(1,\"gone.jpg\",\"Нема\",#4/2/2007#)"));
    InPhotos([this] {
        ASSERT_TRUE(photos().list().Locate(QStringLiteral("photo"), QStringLiteral("scan.png")));
        EXPECT_TRUE(view().HasImage());
        // A PNG is shown but cannot be edited, so rotating, resizing and selecting are all
        // disabled.
        EXPECT_FALSE(photos().ui.rotateLeft->isEnabled());
        EXPECT_FALSE(photos().ui.resize->isEnabled());
        EXPECT_FALSE(photos().ui.select->isEnabled());
        photos().Rotate(Rotation::Right);  // refused where it runs, too
        EXPECT_FALSE(photos().IsModified());
        ASSERT_TRUE(photos().list().Locate(QStringLiteral("photo"), QStringLiteral("gone.jpg")));
        // gone.jpg has no file, so nothing is shown for it.
        EXPECT_FALSE(view().HasImage());
        // A photo whose file is missing is still deleted.
        prompts.AnswerYes();
        photos().DeletePhoto();
        // With the server link marked as down, AddPhoto is refused and its message is the last
        // prompt shown.
        ctx.serverLinkDown = true;
        photos().AddPhoto();
        ctx.serverLinkDown = false;
    });
    // Only scan.png's row is left: the missing file's row was deleted, and the add was refused.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM photos")).toInt(), 1);
    EXPECT_EQ(prompts.Texts().last(), "Не можна змінювати дані, оскільки відсутній зв`язок із сервером.");
}

TEST_F(PhotoWindowsTest, WithoutACameraTheCaptureSaysSoOnceAndStoresNothing) {
    InPhotos([this] {
        WhenModal([this] {
            TVideoForm& video = *windows.video;
            // No capture device is available here, so the dialog reports none and its frame is
            // null.
            EXPECT_FALSE(video.HasDevice());
            EXPECT_TRUE(video.Frame().isNull());
            Describe(QStringLiteral("камера"), QDate(2007, 4, 2));
            // Each save attempt with a null frame adds the "cannot get the image" message, giving
            // the two repeated prompt texts after the "no device" one.
            video.SaveToothPhoto();
            video.SavePortrait();
            SaveScreen(&video, QStringLiteral("video-capture"));
            video.reject();
        });
        photos().ShowVideo();
    });
    EXPECT_EQ(prompts.Texts(), QStringList({"Не знайдено жодного відеопристрою !",
                                            "Не можу отримати зображення з відеопристрою !",
                                            "Не можу отримати зображення з відеопристрою !"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM photos")).toInt(), 0);
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT photo FROM pac WHERE pid=1")).isNull());
    // Neither attempt left a file in the photo folder.
    EXPECT_EQ(QDir(PhotoFolder()).entryList(QDir::Files), QStringList());
}

// "Зберегти у файл як...": the data written is of the kind the file's name says.
TEST_F(PhotoWindowsTest, SavedAsAFileOfTheKindItsNameSays) {
    ASSERT_TRUE(test::ToothPhotograph(QSize(200, 150)).save(Path("photo/scan.png"), "PNG"));
    // PNG data stored under a .gif name: it is shown by its content, but its kind is taken from
    // the name, and GIF cannot be written.
    ASSERT_TRUE(test::ToothPhotograph(QSize(200, 150)).save(Path("photo/old.gif"), "PNG"));  // shown only
    ctx.db.Exec(QStringLiteral("INSERT INTO photos(pid,photo,descript,dat) VALUES(1,\"scan.png\",\"Скан\",#4/2/2007#)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO photos(pid,photo,descript,dat) VALUES(1,\"old.gif\",\"Стара\",#4/2/2007#)"));
    QDir().mkpath(Path("out"));
    struct Case {
        const char* shown;
        const char* chosen;
        const char* written;  // empty: refused
        const char* format;
    } const cases[] = {
        {"scan.png", "out/a", "out/a.png", "png"},        // the shown kind appended: PNG data, not JPEG
        {"scan.png", "out/b.jpg", "out/b.jpg", "jpeg"},   // a picture name of its own is kept
        {"scan.png", "out/c.bmp", "out/c.bmp", "bmp"},
        {"molars.jpg", "out/d.png", "out/d.png", "png"},  // a camera JPEG saved as PNG
        {"molars.jpg", "out/e", "out/e.jpg", "jpeg"},
        {"old.gif", "out/f", "", ""},                     // GIF cannot be written: said, nothing written
    };
    InPhotos([&] {
        prompts.AnswerText(Path("in/molars.jpg"));
        Describe(QStringLiteral("Моляри"), QDate(2007, 4, 2));
        photos().AddPhoto();
        const QString molars = Stored("SELECT photo FROM photos WHERE descript=\"Моляри\"");
        for (const Case& c : cases) {
            // molars.jpg stands for the name generated when the photo was added, which is only
            // known at run time.
            const QString shown = QString::fromLatin1(c.shown) == u"molars.jpg" ? molars : QString::fromLatin1(c.shown);
            ASSERT_TRUE(photos().list().Locate(QStringLiteral("photo"), shown)) << c.shown;
            prompts.AnswerText(Path(QString::fromLatin1(c.chosen)));
            photos().SaveAs();
            // An empty written path marks a refused save, so the only check is that no "f" file
            // appeared.
            if (*c.written == 0) {
                EXPECT_EQ(QDir(Path("out")).entryList({QStringLiteral("f*")}, QDir::Files), QStringList()) << c.chosen;
                continue;
            }
            QImageReader reader(Path(QString::fromLatin1(c.written)));
            // Deciding the format from the content checks the data that was actually written, not
            // the extension.
            reader.setDecideFormatFromContent(true);
            EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.chosen;
            EXPECT_FALSE(reader.read().isNull()) << c.chosen;
        }
    });
    EXPECT_TRUE(prompts.Saw(QStringLiteral(
        "Зображення не можна записати у форматі GIF. Оберіть ім`я файлу з розширенням .jpg, .png або .bmp.")));
}

// "Початковий розмір зображення" shows the stored picture again, not an unsaved edit.
TEST_F(PhotoWindowsTest, TheInitialSizeReloadsTheStoredPicture) {
    InPhotos([this] {
        prompts.AnswerText(Path("in/molars.jpg"));
        Describe(QStringLiteral("Моляри"), QDate(2007, 4, 2));
        photos().AddPhoto();
        const QString file = photos().list().Text(QStringLiteral("photo"));
        photos().Rotate(Rotation::Right);
        ASSERT_EQ(view().image().size(), QSize(800, 1200));
        // The initial size reloads the stored file, which drops the unsaved turn together with its
        // undo.
        photos().ui.initialSize->click();
        EXPECT_EQ(view().image().size(), QSize(1200, 800));
        EXPECT_FALSE(photos().IsModified());
        EXPECT_FALSE(photos().ui.undo->isEnabled());
        EXPECT_EQ(OnDisk(file), QSize(1200, 800));
    });
}

// A photo from the camera is a change of the card like any other: the other workstations hear of it.
TEST_F(PhotoWindowsTest, ACameraPhotoTellsTheOtherWorkstations) {
    // This workstation's windows hear of it through the notifications, not by being called.
    QSignalSpy photosChanged(&ctx.notifications, &Notifications::photosChanged);
    // Spies on both signals so the test can tell which of this workstation's windows were told.
    QSignalSpy listChanged(&ctx.notifications, &Notifications::patientListChanged);
    network->sent.clear();
    InPhotos([this] {
        WhenModal([this] {
            TVideoForm& video = *windows.video;
            Describe(QStringLiteral("з камери"), QDate(2007, 4, 2));
            // Passing an image to SaveToothPhoto stores it in place of a camera frame.
            video.SaveToothPhoto(test::ToothPhotograph(QSize(320, 240)));
            video.reject();
        });
        photos().ShowVideo();
        EXPECT_EQ(photos().list().Count(), 1);
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM photos")).toInt(), 1);
    // One cardrefresh goes to the other workstations and photosChanged fires once here, while the
    // patient list is left alone.
    EXPECT_EQ(network->sent, QStringList{"cardrefresh"});
    EXPECT_EQ(photosChanged.count(), 1);
    EXPECT_EQ(listChanged.count(), 0);

    // A portrait taken with the capture dialog opened on its own is announced at once.
    network->sent.clear();
    WhenModal([this] {
        windows.video->SavePortrait(test::ToothPhotograph(QSize(320, 240)));
        windows.video->reject();
    });
    // ShowFor opens the capture dialog for patient 1 directly, outside the photo window, and the
    // queued code runs inside it.
    windows.video->ShowFor(1);
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT photo FROM pac WHERE pid=1")).isNull());
    EXPECT_EQ(network->sent, QStringList{"cardrefresh"});
    // A new portrait changes the patient list because the card file shows the portrait.
    EXPECT_EQ(listChanged.count(), 1) << "the card file shows the portrait";
}

// The dialog opens on the photo's description and date and gives back what was confirmed.
TEST_F(PhotoWindowsTest, TheInformationDialogShowsItsValues) {
    TImageInfoForm& info = *windows.imageInfo;
    WhenModal([&] {
        SaveScreen(&info, QStringLiteral("photos-info"));
        EXPECT_EQ(info.ui.descript->toPlainText(), "Зуб 46, тріщина емалі");
        EXPECT_EQ(info.ui.date->Value(), QDate(2007, 4, 2));
        info.ui.descript->setPlainText(QStringLiteral("Зуб 46, скол"));
        info.ui.date->SetValue(QDate(2007, 4, 3));
        info.Confirm();
    });
    // Ask fills the dialog with the arguments, and after Confirm it returns the edited values.
    const std::optional<TImageInfoForm::Info> result =
        info.Ask(QStringLiteral("Зуб 46, тріщина емалі"), QDate(2007, 4, 2));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->descript, "Зуб 46, скол");
    EXPECT_EQ(result->date, QDate(2007, 4, 3));
}

}  // namespace
}  // namespace orvex
