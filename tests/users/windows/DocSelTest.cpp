/*
 * Checks the doctor selection dialog that Choose shows: which doctor it presets for the current
 * user, that the administrator is not offered, that nothing can be chosen without a doctor, and
 * that Enter selects every time the dialog shows. Each test sets ctx.user itself. It then
 * registers, through WhenModal and before Choose, the steps to take inside the dialog. The
 * returned Choice tells whether a doctor was chosen and gives his number.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "support/WindowTest.h"
#include "users/TDocSelForm.h"
#include "users/TLoginForm.h"

namespace orvex {
namespace {

class DocSelTest : public test::WindowTest {};

TEST_F(DocSelTest, PresetsTheDoctorForTheCurrentUserAndHandsBackTheChosenNumber) {
    CreateAll();
    const int petrenko = AddUser(QStringLiteral("Петренко"), {});
    const int ivanenko = AddUser(QStringLiteral("Іваненко"), {});
    // The login list is rebuilt after the users are added, since the dialog's doctor list is
    // expected to hold them.
    windows.login->Rebuild();

    // For the administrator the preset is Іваненко, who is expected ahead of Петренко even though
    // he was added second.
    const struct {
        int user;
        const char* name;
        const char* shown;
        int chosen;
    } cases[] = {
        {CurrentUser::kAdministrator, "Адміністратор", "Іваненко", ivanenko},  // the first doctor
        {petrenko, "Петренко", "Петренко", petrenko},                          // a doctor: own name
        {ivanenko, "Іваненко", "Іваненко", ivanenko},
    };
    for (const auto& c : cases) {
        ctx.user = {QString::fromUtf8(c.name), c.user, {}};
        QString shown;
        // This starts at the opposite of the expected value, so a lambda that never ran fails the
        // check.
        bool enabled = false;
        WhenModal([&] {
            shown = windows.docSel->ui.doctors->currentText();
            enabled = windows.docSel->ui.selectButton->isEnabled();
            windows.docSel->Select();
        });
        const TDocSelForm::Choice choice = windows.docSel->Choose();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.name;
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(choice.chosen);
        EXPECT_EQ(choice.number, c.chosen) << c.name;
        EXPECT_EQ(windows.docSel->ui.doctors->count(), 2) << "the administrator is no doctor";
    }
}

TEST_F(DocSelTest, CannotChooseWithoutDoctors) {
    CreateAll();
    windows.login->Rebuild();
    ctx.user = {QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};
    // True to start, so only a lambda that actually ran can pass the check below.
    bool enabled = true;
    WhenModal([&] {
        enabled = windows.docSel->ui.selectButton->isEnabled();
        windows.docSel->reject();
    });
    EXPECT_FALSE(windows.docSel->Choose().chosen);
    EXPECT_FALSE(enabled);
}

// Enter chooses, every time the dialog shows, even after "Відмінити" was clicked the time before.
TEST_F(DocSelTest, EnterChoosesEachTimeTheDialogShows) {
    CreateAll();
    const int petrenko = AddUser(QStringLiteral("Петренко"), {});
    windows.login->Rebuild();
    ctx.user = {QStringLiteral("Адміністратор"), CurrentUser::kAdministrator, Rights::All()};
    QPushButton* cancel = nullptr;
    for (QPushButton* b : windows.docSel->findChildren<QPushButton*>())
        if (b->text() == "Відмінити") cancel = b;
    ASSERT_TRUE(cancel);
    WhenModal([cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    EXPECT_FALSE(windows.docSel->Choose().chosen);
    // Two rounds show that neither the earlier cancel nor the choice just made stops Enter from
    // choosing; with a single doctor, Петренко's number is the one expected.
    for (int time = 0; time < 2; ++time) {
        WhenModal([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
        const TDocSelForm::Choice choice = windows.docSel->Choose();
        EXPECT_TRUE(choice.chosen) << time;
        EXPECT_EQ(choice.number, petrenko);
    }
}

}  // namespace
}  // namespace orvex
