/*
 * Drives the recovery window with dialogs scripted in place of real message boxes and the file
 * chooser. ScriptedDialogs records each message with its kind, always answers yes, and returns a
 * preset file, where an empty one stands for a cancelled choice. The single test checks the
 * warning at first show, that only a chosen file enables Restore, that a restore swaps in the
 * backup, and that a second try while the folder's lock is held only warns. SaveScreen stores a
 * picture of the window.
 */
#include <QApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QTest>

#include "RecoveryFixture.h"
#include "recovery/RecoveryDialogs.h"
#include "recovery/Restore.h"
#include "recovery/TRecoveryForm.h"

namespace orvex::recovery::test {
namespace {

// Records every message and answers the file dialog from the script.
struct ScriptedDialogs : RecoveryDialogs {
    QStringList shown;
    QString chosenFile;
    QString openedIn, filters;
    void Info(QWidget*, const QString& text) override { shown << "info: " + text; }
    void Warning(QWidget*, const QString& text) override { shown << "warning: " + text; }
    bool YesNo(QWidget*, const QString& text) override {
        shown << "question: " + text;
        // Every question is answered yes, so the window always goes on to the restore and the test
        // sees its result.
        return true;
    }
    QString OpenFile(QWidget*, const QString& folder, const QString& f) override {
        openedIn = folder;
        filters = f;
        // An empty chosenFile acts as a cancelled dialog.
        return chosenFile;
    }
};

void SaveScreen(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_SCREEN_DIR));
    // Posted layout requests are handled first, so the picture shows the window laid out.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(w->grab().save(QStringLiteral(ORVEX_SCREEN_DIR "/") + name + ".png"));
}

TEST_F(RecoveryTest, WindowWarnsThenRestoresTheChosenCopy) {
    ScriptedDialogs dialogs;
    TRecoveryForm form(Folder(), dialogs);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Відновлення бази даних Orvex"));
    // The warning comes at first show, before any click.
    EXPECT_EQ(dialogs.shown, QStringList{"info: " + kWarnBeforeRestore});
    EXPECT_FALSE(form.ui.restore->isEnabled());

    // cancelled dialog: nothing chosen
    QTest::mouseClick(form.ui.open, Qt::LeftButton);
    EXPECT_EQ(dialogs.openedIn, Path("bkp"));
    EXPECT_EQ(dialogs.filters, QStringLiteral("Резервні копії (*.bkp *.bkf);;Резервна копія (*.bkp);;"
                                              "Повна резервна копія (*.bkf)"));
    EXPECT_TRUE(form.ui.file->text().isEmpty());
    EXPECT_FALSE(form.ui.restore->isEnabled());

    // From here each click on Open returns this path.
    dialogs.chosenFile = Path("bkp/20260401.bkp");
    QTest::mouseClick(form.ui.open, Qt::LeftButton);
    EXPECT_EQ(form.ui.file->text(), Path("bkp/20260401.bkp"));
    EXPECT_TRUE(form.ui.restore->isEnabled());
    SaveScreen(&form, QStringLiteral("recovery_window"));

    QTest::mouseClick(form.ui.restore, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.last(), "info: " + kRestored);
    EXPECT_FALSE(form.ui.restore->isEnabled());
    EXPECT_EQ(PatientIn(Path("data/data.base")), QStringLiteral("Резервна"));

    // a second try from a folder whose program runs: the warning, nothing moves
    QLockFile running(RunningLockPath(Folder()));
    ASSERT_TRUE(running.tryLock(0));
    // chosenFile is still set, so Open picks the same backup again.
    QTest::mouseClick(form.ui.open, Qt::LeftButton);
    QTest::mouseClick(form.ui.restore, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.last(), "warning: " + kWarnBeforeRestore);
    EXPECT_TRUE(form.ui.restore->isEnabled());
    // The first restore set the old database aside under the first free number; no second number
    // appears, so nothing moved.
    EXPECT_FALSE(QFileInfo::exists(Path("data/data.bas2")));
}

}  // namespace
}  // namespace orvex::recovery::test
