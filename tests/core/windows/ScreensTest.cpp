/*
 * Takes a picture of each window as a user first sees it, so the pictures can be checked by eye,
 * and checks that every picture file was written. A second test checks the about box's background
 * colour, title and version text. SetUp builds all windows through the shared window fixture and
 * adds two users. Modal dialogs are pictured from inside WhenModal callbacks. Each callback must
 * close its dialog so that the blocking call which opened it can return.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/Settings.h"
#include "app/TAboutForm.h"
#include "app/TConnectForm.h"
#include "app/TMainForm.h"
#include "app/TMainOptionsForm.h"
#include "app/TSplashForm.h"
#include "network/TNetForm.h"
#include "support/WindowTest.h"
#include "users/TDocSelForm.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

// Pictures of every window as a user first meets it, for a look by eye.
class ScreensTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateAll();
        AddUser(QStringLiteral("Петренко Олександр Іванович"), {}, QStringLiteral("зуб"));
        AddUser(QStringLiteral("Іваненко Марія"), {});
    }

    // Shows the window only while its picture is saved and hides it again, so each shot starts
    // from a visible window and later shots are not covered by it.
    void Shot(QWidget* window, const char* name) {
        window->show();
        SaveScreen(window, QString::fromLatin1(name));
        window->hide();
    }
};

TEST_F(ScreensTest, EveryWindow) {
    Shot(windows.login.get(), "login");
    Shot(windows.connect.get(), "connect");
    // The connect window's timer is stopped once its picture is taken, so it cannot fire during
    // the rest of the test.
    windows.connect->Timer1->stop();
    Shot(windows.net.get(), "net");
    Shot(windows.mainOptions.get(), "mainoptions");
    Shot(windows.about.get(), "about");
    TSplashForm splash;
    splash.SetStage(QStringLiteral("фото зубів..."));
    Shot(&splash, "splash");

    // The main window and the user settings can only be pictured after a login, so a failed login
    // ends the test here.
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    windows.main->resize(1024, 768);
    SaveScreen(windows.main.get(), QStringLiteral("main"));

    windows.userCfg->show();
    SaveScreen(windows.userCfg.get(), QStringLiteral("users"));

    // The password dialog is pictured twice, once asking for the old password and once without.
    // The callback is registered before Ask because Ask blocks until reject closes the dialog.
    for (const bool askOld : {true, false}) {
        WhenModal([&] {
            SaveScreen(windows.pass.get(), askOld ? QStringLiteral("pass-old") : QStringLiteral("pass-new"));
            windows.pass->reject();
        });
        windows.pass->Ask(askOld);
    }
    windows.userCfg->reject();

    WhenModal([&] {
        SaveScreen(windows.docSel.get(), QStringLiteral("docsel"));
        windows.docSel->reject();
    });
    windows.docSel->Choose();

    // This list must name every picture saved above; a name missing from it goes unchecked.
    for (const char* name : {"login", "connect", "net", "mainoptions", "about", "splash", "main", "users",
                             "pass-old", "pass-new", "docsel"})
        EXPECT_TRUE(QFileInfo::exists(ScreenFolder() + u'/' + QString::fromLatin1(name) + ".png")) << name;
}

TEST_F(ScreensTest, AboutBoxDrawsItsWhiteTextsOnTheDarkBackground) {
    TAboutForm* about = windows.about.get();
    about->show();
    const QImage picture = about->grab().toImage();
    // Pixel (4,4) lies in the background, which must be this fixed dark blue for the white texts
    // to read.
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(0x24, 0x46, 0x6b));
    EXPECT_EQ(about->windowTitle(), "Система ведення документації та обліку \"Orvex\"");
    EXPECT_EQ(about->ui.version->text(), "Версія: 8.0 b59");
}

}  // namespace
}  // namespace orvex
