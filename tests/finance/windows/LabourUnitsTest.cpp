/*
 * Tests the labour units dialog. Its static helpers filter and read the typed text and decide
 * which procedure codes ask for units. Its modal Ask returns the typed number on OK and nothing on
 * Cancel. Dialog steps run in WhenModal callbacks, and warnings are counted through the scripted
 * prompts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "finance/TUOPForm.h"
#include "support/WindowTest.h"

namespace orvex {
namespace {

class LabourUnitsTest : public test::WindowTest {};

TEST_F(LabourUnitsTest, TidiesTheFieldAsTheUserTypes) {
    // Dots become commas, only the first separator is kept, later separators are dropped while
    // their digits stay, and all other characters are removed.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"1,5", "1,5"}, {"1.5", "1,5"}, {"2,5,", "2,5"}, {"1.2.3", "1,23"}, {"a1 b2", "12"}, {"-3", "3"},
        {",", ","},     {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUOPForm::FilterUnits(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;

    EXPECT_EQ(TUOPForm::ReadUnits(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(TUOPForm::ReadUnits(QStringLiteral(",5")), 0.5);
    EXPECT_EQ(TUOPForm::ReadUnits(QStringLiteral("3,")), 3.0);
    // A lone comma and an empty text read as no value. A comma at either end reads with the
    // missing side as zero.
    EXPECT_FALSE(TUOPForm::ReadUnits(QStringLiteral(",")));
    EXPECT_FALSE(TUOPForm::ReadUnits(QString()));
}

TEST_F(LabourUnitsTest, AsksOnlyForTheCodesCountedInLabourUnits) {
    for (int code : {40, 43, 46, 51}) EXPECT_TRUE(TUOPForm::CountsLabourUnits(code)) << code;
    // For these codes Ask returns 1.0 at once, opening no dialog, so no parent and no WhenModal
    // callback are needed.
    for (int code : {0, 9, 21, 29, 52}) {
        EXPECT_FALSE(TUOPForm::CountsLabourUnits(code)) << code;
        EXPECT_EQ(TUOPForm::Ask(nullptr, code), 1.0) << "no dialog for code " << code;
    }
}

TEST_F(LabourUnitsTest, TypedNumberOnOkNothingOnCancel) {
    QString first;
    bool okWhenEmpty = true;
    WhenModal([&] {
        auto* dialog = qobject_cast<TUOPForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // The field opens holding 1.
        first = dialog->ui.units->text();
        dialog->ui.units->selectAll();
        QTest::keyClick(dialog->ui.units, Qt::Key_Backspace);
        // OK is disabled while the field is empty.
        okWhenEmpty = dialog->ui.okButton->isEnabled();
        Type(dialog->ui.units, QStringLiteral("2.5"));
        SaveScreen(dialog, QStringLiteral("labour-units"));
        QTest::mouseClick(dialog->ui.okButton, Qt::LeftButton);
    });
    // The typed 2.5 is tidied to 2,5, and OK makes Ask return 2.5.
    EXPECT_EQ(TUOPForm::Ask(nullptr, 51), 2.5);
    EXPECT_EQ(first, "1");
    EXPECT_FALSE(okWhenEmpty);

    WhenModal([] {
        auto* dialog = qobject_cast<TUOPForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->ui.cancelButton, Qt::LeftButton);
    });
    // Cancel makes Ask return no value, whatever the field holds.
    EXPECT_FALSE(TUOPForm::Ask(nullptr, 40));
}

// A lone comma is no number: the dialog says so and stays open for a correction.
TEST_F(LabourUnitsTest, ALoneCommaIsRefusedAndTheDialogStays) {
    bool stillOpen = false;
    WhenModal([&] {
        auto* dialog = qobject_cast<TUOPForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->ui.units->setText(QStringLiteral(","));
        QTest::mouseClick(dialog->ui.okButton, Qt::LeftButton);
        stillOpen = dialog->isVisible();
        dialog->ui.units->setText(QStringLiteral("3"));
        QTest::mouseClick(dialog->ui.okButton, Qt::LeftButton);
    });
    EXPECT_EQ(TUOPForm::Ask(nullptr, 43), 3.0);
    EXPECT_TRUE(stillOpen);
    // Exactly one warning was given, for the lone comma.
    ASSERT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).size(), 1);
}

}  // namespace
}  // namespace orvex
