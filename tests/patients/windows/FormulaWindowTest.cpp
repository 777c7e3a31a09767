/*
 * Checks the dental formula window opened from the card file and where it sits beside the
 * treatment dialog. A placement function is tested on fixed sizes and areas. The real dialog and
 * formula window are then placed, checked not to overlap and saved as a picture. Every top-level
 * window's smallest size is measured against a 1024×768 work area. The fixture adds two patients,
 * opens the card file on patient 5 and shows its formula; its helpers choose a status for a
 * position and read the stored formula, which reaches the pac row only when the card is saved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/WindowLayout.h"
#include "core/db/RowSet.h"
#include "patients/TKartForm.h"
#include "patients/TFormulaForm.h"
#include "patients/TKartFormulaForm.h"

namespace orvex {
namespace {

class FormulaWindowTest : public test::CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        // Both patients belong to uid 1; patient 6 lets tests see the window follow a change of
        // patient.
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
        AddPatientRow(6, QStringLiteral("Гнатюк Іван"), 1);
        windows.kart->show();
        windows.kart->patients().Locate(QStringLiteral("pid"), 5);
        windows.kart->ShowFormula();
    }
    TKartFormulaForm& formula() { return *windows.kartFormula; }
    // The position is selected first because ChooseStatus applies to whichever position is
    // selected.
    void Set(int position, int status) {
        formula().SelectPosition(position);
        formula().ChooseStatus(status);
    }
    QString Stored(int pid) {
        // An empty or NULL column reads as an empty string.
        return Scalar("SELECT formula FROM pac WHERE pid=" + QString::number(pid)).toString();
    }
};

// Where the treatment dialog and the formula window go: one above the other when both fit, side by
// side when they fit so, else apart in opposite corners.
TEST(DialogWithFormulaTest, NeitherCoversTheOther) {
    const QRect area(0, 0, 1024, 728);  // 1024×768 less a panel
    // The area is 1024×728. In the first case heights 300+300 fit stacked, so each window is
    // centred across, at x=(1024−600)/2=212 and x=(1024−500)/2=262, with the formula just below at
    // y=300. In the second, 500+400 is too tall, but widths 600+400=1000 fit side by side, centred
    // from x=12 with the formula at 612. In the third, 700+400 fits neither way, so the formula
    // goes to the bottom right at 1024−400=624, 728−400=328. A dialog wider than the area is held
    // at x=0.
    const struct {
        QSize dialog, formula;
        QPoint dialogAt, formulaAt;
    } cases[] = {
        {{600, 300}, {500, 300}, {212, 0}, {262, 300}},
        {{600, 500}, {400, 400}, {12, 0}, {612, 0}},
        {{700, 500}, {400, 400}, {0, 0}, {624, 328}},
        {{1100, 300}, {500, 300}, {0, 0}, {262, 300}},
    };
    for (const auto& c : cases) {
        const PairPlacement at = PlaceDialogWithFormula(c.dialog, c.formula, area);
        EXPECT_EQ(at.dialog, c.dialogAt) << c.dialog.width() << "x" << c.dialog.height();
        EXPECT_EQ(at.formula, c.formulaAt) << c.dialog.width() << "x" << c.dialog.height();
    }
    // Another screen's area starts elsewhere.
    EXPECT_EQ(PlaceDialogWithFormula({600, 300}, {500, 300}, QRect(1024, 40, 1024, 728)).formula, QPoint(1286, 340));
}

// The real treatment dialog and formula window on a 1024×768 screen with a panel: apart, both whole
// on the screen (and a picture of that screen to look at).
TEST_F(FormulaWindowTest, TheTreatmentDialogAndTheFormulaFitA1024x768ScreenApart) {
    const QRect area(0, 0, 1024, 728);
    bool seen = false;
    // The check is queued to run once the treatment dialog opens modally from Choose below. `seen`
    // proves it ran, and reject closes the dialog so that Choose returns.
    WhenModal([&] {
        TFormulaForm& dialog = *windows.formula;
        ASSERT_TRUE(formula().isVisible());
        const QSize dialogSize = dialog.frameGeometry().size();
        const QSize formulaSize = formula().frameGeometry().size();
        const PairPlacement at = PlaceDialogWithFormula(dialogSize, formulaSize, area);
        const QRect dialogRect(at.dialog, dialogSize);
        const QRect formulaRect(at.formula, formulaSize);
        EXPECT_FALSE(dialogRect.intersects(formulaRect));
        EXPECT_TRUE(area.contains(dialogRect));
        EXPECT_TRUE(area.contains(formulaRect));
        // The picture is a whole 1024×768 screen while placement uses only the top 728 rows,
        // leaving the panel's strip at the bottom empty.
        QImage screen(1024, 768, QImage::Format_RGB32);
        screen.fill(QColor(60, 60, 60));
        QPainter painter(&screen);
        painter.drawPixmap(dialogRect.topLeft(), dialog.grab());
        painter.drawPixmap(formulaRect.topLeft(), formula().grab());
        painter.end();
        screen.save(ScreenFolder() + "/treatment-with-formula-1024x768.png");
        // And on the screen the test runs on, as placed.
        EXPECT_FALSE(dialog.frameGeometry().intersects(formula().frameGeometry()));
        seen = true;
        dialog.reject();
    });
    windows.formula->Choose(QStringLiteral("Пломба світлова"), Money::fromDouble(450));
    EXPECT_TRUE(seen);
}

// No window is larger at its smallest than a 1024×768 screen less a panel and a title bar.
TEST_F(FormulaWindowTest, EveryWindowFitsA1024x768WorkArea) {
    const QSize room(1016, 700);
    QStringList tooLarge;
    // Popups, tooltips and menus are skipped; only windows that stand on their own must fit.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
            window->inherits("QMenu"))
            continue;
        // Takes the larger of the layout's minimum hint and any set minimum, per dimension. A hint
        // of 900×650 with a minimum of 1020×0 gives 1020×650, which is too wide for 1016.
        const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
        if (smallest.width() > room.width() || smallest.height() > room.height())
            tooLarge << QStringLiteral("%1 %2x%3")
                            .arg(QString::fromLatin1(window->metaObject()->className()))
                            .arg(smallest.width())
                            .arg(smallest.height());
    }
    EXPECT_TRUE(tooLarge.isEmpty()) << tooLarge.join(u'\n').toStdString();
    // The card file made that small keeps its bottom buttons on it.
    TKartForm* kart = windows.kart.get();
    kart->resize(room);
    // Posted layout requests are delivered now, so the children take their places before their
    // positions are read.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_LE(kart->height(), room.height());
    for (QPushButton* button : kart->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // Button positions are mapped into the card file's coordinates, since a nested widget's
        // position is relative to its own parent.
        const QRect on = QRect(button->mapTo(kart, QPoint(0, 0)), button->size());
        EXPECT_TRUE(kart->rect().contains(on)) << button->text().toStdString();
    }
    SaveScreen(kart, QStringLiteral("kart-1016x700"));
}

TEST_F(FormulaWindowTest, StatusesAreStoredInTheCardRowWhenTheCardIsSaved) {
    Set(8, 9);   // tooth 11: "Пломба"
    Set(30, 1);  // tooth 36: "Карієс"
    // CodeShown reads what the window displays at a position, before anything is stored.
    EXPECT_EQ(formula().CodeShown(8), "Pl");
    EXPECT_EQ(formula().CodeShown(30), "C");
    EXPECT_EQ(Stored(5), QString()) << "nothing is written before the card is saved";
    windows.kart->SaveChanges();
    // Saving writes the encoded formula for both statuses. Changing one status changes the stored
    // text, as the next save shows.
    EXPECT_EQ(Stored(5), "hODG");
    Set(8, 6);  // tooth 11: "Корінь"
    windows.kart->SaveChanges();
    EXPECT_EQ(Stored(5), "DGhL");
    // fordat holds the day of the last change as a day count from 1899-12-30, so after saving it
    // equals today's number.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT fordat FROM pac WHERE pid=5")).toDouble(),
              QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // The lock is taken once per edit: saving releases it, so the second edit takes it again.
    EXPECT_EQ(network->taken, QStringList({"p5", "p5"}));
}

TEST_F(FormulaWindowTest, ClearingCanBeCancelledAndTheWindowFollowsThePatient) {
    // The formula is written straight into the row, so the list is reloaded and the window told to
    // show the patient before it can display it.
    ctx.db.Exec(QStringLiteral("UPDATE pac SET formula=\"hODG\", fordat=#4/2/2007# WHERE pid=5"));
    windows.kart->ReloadPatientList();
    formula().ShowPatient();
    EXPECT_EQ(formula().windowTitle(), "Останній огляд проводився: 02.04.2007");
    // Clearing changes only what is shown and being edited; cancelling brings back the stored
    // codes.
    formula().ClearFormula();
    EXPECT_EQ(formula().CodeShown(8), QString());
    windows.kart->CancelChanges();
    EXPECT_EQ(formula().CodeShown(8), "Pl");

    // Moving to patient 6, who has no formula, empties the window without a call to ShowPatient.
    windows.kart->patients().Locate(QStringLiteral("pid"), 6);
    EXPECT_EQ(formula().CodeShown(8), QString());
    Set(1, 0);  // "- Відмінити -" on a tooth without a status: only the date changes
    windows.kart->SaveChanges();
    EXPECT_EQ(Stored(6), QString());
    // A choice that leaves the formula empty still records today as fordat.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT fordat FROM pac WHERE pid=6")).toDouble(),
              QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

TEST_F(FormulaWindowTest, LegendFollowsTheNotationSetting) {
    const QStringList standard = formula().legendRows();
    EXPECT_EQ(standard.size(), 1);
    QString change;
    // AppendSetting builds the change in `change`, and WriteSettingsGroup writes it to the
    // practice settings file. ShowPatient then rereads the notation.
    AppendSetting(QStringLiteral("FORMULA_TYPE"), QStringLiteral("1"), change);
    WriteSettingsGroup(PracticeSettingsPath(), change);
    formula().ShowPatient();
    EXPECT_NE(formula().legendRows(), standard);
    ASSERT_EQ(formula().legendRows().size(), 2);
    EXPECT_TRUE(formula().legendRows()[0].contains(QStringLiteral("18     17")));
    Set(8, 9);
    SaveScreen(&formula(), QStringLiteral("formula"));
    // The status set for the screenshot is discarded, so nothing is saved.
    windows.kart->CancelChanges();
}

}  // namespace
}  // namespace orvex
