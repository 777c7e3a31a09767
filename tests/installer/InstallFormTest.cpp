/*
 * Tests the installer wizard on a temporary folder tree set up by InstallerTest. SetUp writes a
 * package and an installer program. Show builds the form from the version, the package, the
 * installer, the target folder and the folder set, with scripted dialogs. Each test clicks through
 * the pages and then checks the messages shown and the files written.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include "InstallerFixture.h"
#include "installer/InstallDialogs.h"
#include "installer/Package.h"
#include "installer/TInstallForm.h"

namespace orvex::installer::test {
namespace {

// Records every message and each document opened instead of showing them. Every question is
// answered yes, after first running onQuestion so that a test can inspect the form while the
// install waits on that question.
struct ScriptedDialogs : InstallDialogs {
    QStringList shown;
    QStringList opened;
    std::function<void()> onQuestion;
    void Info(QWidget*, const QString& text) override { shown << "info: " + text; }
    void Error(QWidget*, const QString& text) override { shown << "error: " + text; }
    bool YesNo(QWidget*, const QString& text) override {
        shown << "question: " + text;
        if (onQuestion) onQuestion();
        return true;
    }
    void OpenDocument(const QString& path) override { opened << path; }
};

// Makes sure the picture folder exists and handles pending layout requests before grabbing, so the
// picture shows the settled layout.
void SaveScreen(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_SCREEN_DIR));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(w->grab().save(QStringLiteral(ORVEX_SCREEN_DIR "/") + name + ".png"));
}

class InstallFormTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        WritePackage(Path("inst.pak"), kProgram);
        WriteFile(Path("Install"), "installer program");
    }
    // Processing events after show lets the form finish laying out before the test clicks.
    std::unique_ptr<TInstallForm> Show() {
        auto form = std::make_unique<TInstallForm>(
            TInstallForm::Setup{QStringLiteral("8.0"), Path("inst.pak"), Path("Install"), Target()}, Folders(),
            dialogs);
        form->resize(1024, 768);
        form->show();
        QApplication::processEvents();
        return form;
    }
    ScriptedDialogs dialogs;
};

TEST_F(InstallFormTest, WizardInstallsKeepsTheDatabaseAndWritesTheChosenShortcuts) {
    // A database already in the target folder makes the installer ask whether to keep it.
    WriteFile(InTarget("data/data.base"), "the surgery's records");
    WriteFile(Path("readme.txt"), "read me");
    auto form = Show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Встановлення системи \"Orvex\" v. 8.0"));
    EXPECT_EQ(form->ui.version->text(), QStringLiteral("версія 8.0"));
    EXPECT_EQ(form->ui.target->text(), Target());

    // a folder picked in the list: that folder + "/Orvex"
    auto* model = qobject_cast<QFileSystemModel*>(form->ui.folders->model());
    ASSERT_NE(model, nullptr);
    QDir().mkpath(Path("home/Документи"));
    form->ui.folders->setRootIndex(model->index(Path("home")));
    // The file system model lists folders in the background, so this waits until both entries of
    // the folder are listed.
    QTRY_VERIFY(model->rowCount(model->index(Path("home"))) == 2);
    form->ui.folders->setCurrentIndex(model->index(Path("home/Документи")));
    EXPECT_EQ(form->ui.target->text(), Path("home/Документи") + "/Orvex");
    SaveScreen(form.get(), QStringLiteral("install_folder"));
    // The install goes back to the fixture's target after the folder pick was checked.
    form->ui.target->setText(Target());

    QTest::mouseClick(form->ui.next, Qt::LeftButton);
    EXPECT_EQ(form->ui.pages->currentIndex(), TInstallForm::OptionsPage);
    EXPECT_TRUE(form->ui.menu->isChecked());
    EXPECT_TRUE(form->ui.desktop->isChecked());
    SaveScreen(form.get(), QStringLiteral("install_options"));
    form->ui.desktop->setChecked(false);

    // Runs during the install, while the question waits, so the progress page and the file being
    // handled can be checked mid-run.
    dialogs.onQuestion = [&] {
        EXPECT_EQ(form->ui.pages->currentIndex(), TInstallForm::ProgressPage);
        EXPECT_EQ(form->ui.file->text(), QStringLiteral("data/data.base"));
        SaveScreen(form.get(), QStringLiteral("install_progress"));
    };
    QTest::mouseClick(form->ui.install, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown,
              QStringList{"question: Виявлена база карток пацієнтів та назначень. Залишити їх?"});
    EXPECT_EQ(form->ui.pages->currentIndex(), TInstallForm::DonePage);
    // The progress bar ends at 110.
    EXPECT_EQ(form->ui.progress->value(), 110);
    EXPECT_EQ(form->ui.file->text(), QStringLiteral("Файли скопійовано !"));
    SaveScreen(form.get(), QStringLiteral("install_done"));

    // The database was kept because the question was answered yes. The program came from the
    // package, and the installer was copied as Uninstall.
    EXPECT_EQ(ReadFile(InTarget("data/data.base")), "the surgery's records");
    EXPECT_EQ(ReadFile(InTarget("Orvex")), "new program");
    EXPECT_EQ(ReadFile(InTarget("Uninstall")), "installer program");
    // The menu shortcut is written; the desktop one is not, because it was unchecked on the
    // options page.
    EXPECT_TRUE(QFileInfo::exists(Folders().applications + "/orvex/orvex.desktop"));
    EXPECT_FALSE(QFileInfo::exists(Folders().desktop + "/orvex.desktop"));

    QTest::mouseClick(form->ui.done, Qt::LeftButton);
    // Done opens the readme beside the package and closes the form.
    EXPECT_EQ(dialogs.opened, QStringList{Path("readme.txt")});
    EXPECT_FALSE(form->isVisible());
}

// When the target folder cannot be made, an error is shown, the wizard stays on the options page
// and nothing is created.
TEST_F(InstallFormTest, FolderThatCannotBeMadeStopsBeforeUnpacking) {
    auto form = Show();
    form->ui.target->setText(Path("no/such/place/Orvex"));
    QTest::mouseClick(form->ui.next, Qt::LeftButton);
    QTest::mouseClick(form->ui.install, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown,
              QStringList{"error: Виникла помилка при створенні каталогу!\n\rПеревірте шлях до програми"});
    EXPECT_EQ(form->ui.pages->currentIndex(), TInstallForm::OptionsPage);
    EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

// A package that cannot be read ends the installer with an error before Uninstall is written.
TEST_F(InstallFormTest, DamagedPackageEndsTheInstaller) {
    WriteFile(Path("inst.pak"), "not an archive");
    QDir().mkpath(Path("home/Мої програми"));
    auto form = Show();
    QTest::mouseClick(form->ui.next, Qt::LeftButton);
    QTest::mouseClick(form->ui.install, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, QStringList{"error: " + kDamagedPackage});
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(InTarget("Uninstall")));
}

}  // namespace
}  // namespace orvex::installer::test
