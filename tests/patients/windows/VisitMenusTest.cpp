/*
 * Tests that the visit page's template menus fill a visit through the tooth dialogs. The menus are
 * complaints, objective state, diagnosis and treatment, each read from an .mns file. Each test
 * registers a handler with WhenModal before Pick opens a memo's context menu, because the chosen
 * item opens a modal dialog and Pick only returns once it closes. The handler runs inside that
 * dialog, clicks teeth and accepts. The test then checks the current visit row, its price and the
 * zvit rows. Report items a treatment queues stay in memory and reach zvit only when SaveVisit
 * runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "finance/MoneyEdit.h"
#include "patients/TFormulaDForm.h"
#include "patients/TFormulaForm.h"
#include "patients/TKartForm.h"
#include "patients/TKartFormulaForm.h"
#include "patients/VisitMenus.h"
#include "patients/VisitPage.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TemplateFile.h"
#include "templates/TemplateMenu.h"

namespace orvex {
namespace {

// With formula type 1 the tests below show that the upper row (ClickTooth false) gives teeth 18
// and 28 at these two x's, and the lower row (true) gives 48 and 38.
constexpr int kLeftColumnX = 5;     // column 1 of a jaw picture
constexpr int kRightColumnX = 420;  // column 16

// Fixture holding one patient, number 5, with the card open on its visits page and menus built
// from files written here, so each test knows every menu item.
class VisitMenusTest : public test::CardFileTest {
protected:
    // The menu files must be written before LoadAll, which builds the menus from whatever the
    // config folder holds at that moment.
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
        SetFormulaType(1);
        // A line is level_caption_payload: level 0 is a top item and level 1 nests under the 0
        // before it, picked as "Біль/Від холодного"; an empty payload makes a group holding the
        // items below it.
        WriteMenu("sk.mns", {"0_Біль_", "1_Від холодного_Біль від холодного", "0_Огляд_Скарг немає"});
        WriteMenu("an.mns", {"0_Порожнина_Каріозна порожнина"});
        // The quoted elements of a diagnosis payload go to the diagnosis, the complaints and the
        // objective fields in that order; "-" leaves a field alone, and "Без скарг" alone fills
        // only the diagnosis.
        WriteMenu("diag.mns", {"0_Карієс_", "1_Середній_\"Середній карієс\",\"Біль від солодкого\",\"Порожнина\"",
                               "1_Лише діагноз_Карієс,-,-", "0_Неповний_\"Без скарг\""});
        // A treatment payload is the text, the report entries and the price: "1,5x51" queues 1,5
        // of code 51 per tooth, 9 queues one of code 9 per tooth, and 10000 shows as 100,00 per
        // tooth.
        WriteMenu("Lik.mns", {"0_Пломба_Пломба,\"1,5x51\",9,10000", "0_Огляд_Огляд,0,0",
                              "0_Без ціни_\"Лише опис\""});
        kart().show();
        // Page 1 is the one holding the VisitPage; the memos must be visible for the context menus
        // to open on them.
        kart().ui.pages->setCurrentIndex(1);
        page().menus().LoadAll();
    }
    // Replaces a menu file in the config folder with the given lines; a test that calls it after
    // SetUp must call LoadAll again for the menus to change.
    void WriteMenu(const char* name, std::initializer_list<const char*> lines) {
        QStringList list;
        for (const char* line : lines) list.append(QString::fromUtf8(line));
        // One file whatever the case of its name: the shipped one goes first.
        QFile::remove(TemplateFilePath(ConfigFolder(), QString::fromLatin1(name)));
        WriteTextLines(ConfigFolder() + QString::fromLatin1(name), list);
    }
    // Written to the practice settings file; the next tooth dialog follows it with no LoadAll, as
    // the quadrant case in ToothFormulaGoesInAtTheCaret shows.
    void SetFormulaType(int type) {
        QString change;
        AppendSetting(QStringLiteral("FORMULA_TYPE"), QString::number(type), change);
        WriteSettingsGroup(PracticeSettingsPath(), change);
    }
    TKartForm& kart() { return *windows.kart; }
    VisitPage& page() { return *kart().ui.visits; }
    RowSet& visits() { return page().visits(); }
    // Picks an item of a memo's context menu, as a right click and a click on the item do.
    void Pick(QPlainTextEdit* memo, const QString& path) {
        // The point lies inside the viewport so the memo's own context menu opens; Choose follows
        // the slash-separated path through sub-menus.
        OpenContextMenu(memo->viewport(), QPoint(5, 5), [&](QMenu* menu) { Choose(menu, path); });
    }
    // Reads a column of the visit row the page currently stands on.
    QString Field(const char* column) { return visits().Text(QString::fromLatin1(column)); }
};

// Two teeth at 100,00 each make a total of 200,00 and a "18, 38 - " prefix. The report items come
// to 2 of code 9 and 2 × 1,5 = 3 of code 51, and they reach zvit only on save.
TEST_F(VisitMenusTest, TreatmentAddsTextPriceAndReportItemsForEachTooth) {
    page().AddVisit();
    bool formulaShown = false;
    QString count, total;
    // Registered before the pick, since Pick blocks until the dialog the item opens is closed.
    WhenModal([&] {
        TFormulaForm& dialog = *windows.formula;
        EXPECT_EQ(dialog.ui.treatment->text(), "Пломба");
        EXPECT_EQ(dialog.ui.total->text(), "100,00");
        dialog.ClickTooth(false, kLeftColumnX);
        dialog.ClickTooth(true, kRightColumnX);
        count = dialog.ui.count->text();
        total = dialog.ui.total->text();
        // The card's formula window is shown while the tooth dialog is open and must be hidden
        // again when the dialog is accepted.
        formulaShown = windows.kartFormula->isVisible();
        SaveScreen(&dialog, QStringLiteral("treatment-dialog"));
        dialog.Accept();
    });
    Pick(page().ui.likuv, QStringLiteral("Пломба"));
    EXPECT_EQ(count, "2");
    EXPECT_EQ(total, "200,00");
    EXPECT_TRUE(formulaShown);
    EXPECT_FALSE(windows.kartFormula->isVisible()) << "hidden with the dialog";
    EXPECT_EQ(Field("likuv"), "18, 38 - Пломба");
    EXPECT_EQ(visits().MoneyValue(QStringLiteral("sum")).units, 200 * Money::kScale);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0) << "written on save";

    // A second treatment without teeth: once, appended after a blank.
    WhenModal([&] { windows.formula->Accept(); });
    Pick(page().ui.likuv, QStringLiteral("Огляд"));
    EXPECT_EQ(Field("likuv"), "18, 38 - Пломба Огляд");

    page().SaveVisit();
    // Only codes 9 and 51 appear, so the second treatment adds no report row of its own.
    const Rows items = ctx.db.Query(QStringLiteral("SELECT fid, cnt FROM zvit ORDER BY fid"));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Value(0, "fid").toInt(), 9);
    EXPECT_DOUBLE_EQ(items.Value(0, "cnt").toDouble(), 2);
    EXPECT_EQ(items.Value(1, "fid").toInt(), 51);
    EXPECT_DOUBLE_EQ(items.Value(1, "cnt").toDouble(), 3) << "1,5 units for each of two teeth";
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT sum FROM vidv")).toDouble(), 200);
}

// A treatment file holding a report entry that cannot be read says which line when the menus are
// built; the menu is still built.
TEST_F(VisitMenusTest, AnUnreadableReportEntryIsNamedWhenTheMenusAreBuilt) {
    // The second line's report entry has a word where the count must be, so it cannot be read.
    WriteMenu("Lik.mns", {"0_Пломба_Пломба,\"1,5x51\",9,10000", "0_Огляд_Огляд,\"півx51\",0"});
    prompts.Clear();
    page().menus().LoadAll();
    EXPECT_EQ(prompts.Texts(),
              QStringList{"lik.mns: Рядок 2 файлу меню пошкоджено: \"півx51\" не є пунктом звіту."});
    EXPECT_EQ(page().menus().menu(VisitMenus::Treatment)->actions().size(), 2 + 3);  // two, a line, two fixed
}

// The tooth dialog's total is selected whole when entered, so a typed price replaces it.
TEST_F(VisitMenusTest, ATypedTotalReplacesTheComputedOne) {
    page().AddVisit();
    QString selected, typed;
    // The dialog must be active before the key clicks, or Tab would not move focus inside it; if
    // it is not, the failure is recorded and the test goes on.
    WhenModal([&] {
        TFormulaForm& dialog = *windows.formula;
        dialog.ClickTooth(false, kLeftColumnX);
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the dialog is not active";
        dialog.ui.teeth->setFocus();
        // Tab from the teeth picture lands on the total with all of its text selected, which is
        // what lets the typed digits replace 100,00.
        QTest::keyClick(dialog.ui.teeth, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ui.total);
        selected = dialog.ui.total->selectedText();
        // Typed into whatever has focus, so a wrong focus shows up as a changed total that does
        // not match.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
        typed = dialog.ui.total->text();
        dialog.Accept();
    });
    Pick(page().ui.likuv, QStringLiteral("Пломба"));
    EXPECT_EQ(selected, "100,00");
    EXPECT_EQ(typed, "300,00");
    EXPECT_EQ(visits().MoneyValue(QStringLiteral("sum")).units, 300 * Money::kScale);
}

// The report items a treatment queues show in the visit's grid as soon as they are queued, before
// anything is written; a cancelled edit takes them out again, a saved one writes them.
TEST_F(VisitMenusTest, QueuedReportItemsShowInTheGridAtOnce) {
    page().AddVisit();
    // Queues code 9 once and code 51 one and a half times, for the single tooth 18.
    auto pickFilling = [this] {
        WhenModal([this] {
            windows.formula->ClickTooth(false, kLeftColumnX);
            windows.formula->Accept();
        });
        Pick(page().ui.likuv, QStringLiteral("Пломба"));
    };
    // Each grid row as "count name", from its first two columns.
    auto grid = [this] {
        QStringList shown;
        const QAbstractItemModel* model = page().ui.itemsGrid->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shown.append(model->index(r, 0).data().toString() + " " + model->index(r, 1).data().toString());
        return shown;
    };
    // The code names are read from f39 so the checks do not depend on how the database names them.
    const QString fillings = Scalar(QStringLiteral("SELECT name FROM f39 WHERE id=9")).toString();
    const QString units = Scalar(QStringLiteral("SELECT name FROM f39 WHERE id=51")).toString();

    pickFilling();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0) << "not written yet";
    const QStringList queued = grid();
    EXPECT_EQ(queued.size(), 2);
    // As the stored items show: 1,5 units of code 51 for the one tooth, one filling.
    const QString oneAndHalf = RowSetModel::DisplayText(1.5, RowSetModel::Shown::Plain);
    EXPECT_TRUE(queued.contains(oneAndHalf + " " + units)) << queued.join(u'|').toStdString();
    EXPECT_TRUE(queued.contains("1 " + fillings)) << queued.join(u'|').toStdString();
    SaveScreen(&kart(), QStringLiteral("visit-queued-items"));
    // CancelVisit must drop the queued items from the grid as well as from the pending queue.
    page().CancelVisit();
    EXPECT_EQ(grid(), QStringList()) << "a cancelled edit takes them out";

    // Queued again, one taken back from the grid before saving: the other is written.
    pickFilling();
    ASSERT_EQ(grid().size(), 2);
    // The first row is selected and the deletion prompt is answered Yes; the item leaves the queue
    // without anything being written.
    page().ui.itemsGrid->selectRow(0);
    const QString taken = grid().value(0);
    prompts.AnswerYes();
    page().DeleteReportItem();
    EXPECT_EQ(grid().size(), 1);
    EXPECT_NE(grid().value(0), taken);
    const QStringList kept = grid();
    page().SaveVisit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 1);
    // Once written, the item reads back from zvit with the same count and name it showed while
    // queued.
    EXPECT_EQ(grid(), kept) << "shown the same once written";
}

TEST_F(VisitMenusTest, CancelledEditStoresNoReportItemsAndShortPayloadsInsertWhatTheyHave) {
    page().AddVisit();
    WhenModal([&] {
        windows.formula->ClickTooth(false, kLeftColumnX);
        windows.formula->Accept();
    });
    Pick(page().ui.likuv, QStringLiteral("Пломба"));
    // The visit row from AddVisit stays, but its treatment text and its queued items are dropped.
    page().CancelVisit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT likuv FROM vidv")).toString(), QString());

    // A payload without entries and price: its text, no price, no items.
    WhenModal([&] {
        EXPECT_EQ(windows.formula->ui.total->text(), "0,00");
        windows.formula->Accept();
    });
    Pick(page().ui.likuv, QStringLiteral("Без ціни"));
    page().SaveVisit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT likuv FROM vidv")).toString(), "Лише опис");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM zvit")).toInt(), 0);
}

TEST_F(VisitMenusTest, DiagnosisFillsThreeFieldsAndComplaintsGetTheTeethPrefix) {
    page().AddVisit();
    QStringList shown;
    WhenModal([&] {
        TFormulaDForm& dialog = *windows.formulaD;
        for (QLineEdit* line : dialog.ui.lines) shown.append(line->text());
        // Unlike the plain formula insertion, a menu item whose text takes a teeth prefix may be
        // accepted with no tooth clicked.
        EXPECT_TRUE(dialog.ui.acceptButton->isEnabled()) << "prefix output accepts without teeth";
        dialog.ClickTooth(true, kLeftColumnX);
        SaveScreen(&dialog, QStringLiteral("tooth-choice-diagnosis"));
        dialog.Accept();
    });
    Pick(page().ui.diag, QStringLiteral("Карієс/Середній"));
    // The dialog lists the complaints, the objective state and then the diagnosis, while the
    // payload holds them as diagnosis, complaints and objective.
    EXPECT_EQ(shown, QStringList({"Біль від солодкого", "Порожнина", "Середній карієс"}));
    EXPECT_EQ(Field("diag"), "48 - Середній карієс");
    EXPECT_EQ(Field("skargy"), "48 - Біль від солодкого");
    EXPECT_EQ(Field("anamnez"), "48 - Порожнина");

    // "-" leaves the complaints and the objective state alone; too few elements likewise.
    WhenModal([&] { windows.formulaD->Accept(); });
    Pick(page().ui.diag, QStringLiteral("Карієс/Лише діагноз"));
    WhenModal([&] { windows.formulaD->Accept(); });
    Pick(page().ui.diag, QStringLiteral("Неповний"));
    EXPECT_EQ(Field("diag"), "48 - Середній карієс Карієс Без скарг");
    EXPECT_EQ(Field("skargy"), "48 - Біль від солодкого");

    QString label;
    WhenModal([&] {
        TFormulaDForm& dialog = *windows.formulaD;
        label = dialog.ui.textLabel->text();
        // The dialog shows the item's payload as editable text; what is in it at Accept, not the
        // payload, goes into the field.
        EXPECT_EQ(dialog.ui.text->toPlainText(), "Біль від холодного");
        dialog.ClickTooth(false, kRightColumnX);
        dialog.ui.text->setPlainText(QStringLiteral("Сильний біль від холодного"));
        SaveScreen(&dialog, QStringLiteral("tooth-choice-complaints"));
        dialog.Accept();
    });
    Pick(page().ui.skargy, QStringLiteral("Біль/Від холодного"));
    EXPECT_EQ(label, "Скарги:");
    EXPECT_EQ(Field("skargy"), "48 - Біль від солодкого 28 - Сильний біль від холодного");
    // After the insertion the caret stands at the end of the memo.
    EXPECT_EQ(page().ui.skargy->textCursor().position(), page().ui.skargy->toPlainText().size());

    WhenModal([&] {
        label = windows.formulaD->ui.textLabel->text();
        windows.formulaD->Accept();
    });
    Pick(page().ui.anamnez, QStringLiteral("Порожнина"));
    EXPECT_EQ(label, "Об`єктивно:");
    EXPECT_EQ(Field("anamnez"), "48 - Порожнина Каріозна порожнина");
}

TEST_F(VisitMenusTest, ToothFormulaGoesInAtTheCaret) {
    page().AddVisit();
    // "Пломба " is seven characters, so the caret set to 7 stands just before "зуба".
    Type(page().ui.likuv, QStringLiteral("Пломба зуба"));
    QTextCursor cursor = page().ui.likuv->textCursor();
    cursor.setPosition(7);
    page().ui.likuv->setTextCursor(cursor);
    bool enabledWithoutTeeth = true;
    WhenModal([&] {
        TFormulaDForm& dialog = *windows.formulaD;
        enabledWithoutTeeth = dialog.ui.acceptButton->isEnabled();
        dialog.ClickTooth(false, kLeftColumnX);
        dialog.ClickTooth(false, kLeftColumnX);
        SaveScreen(&dialog, QStringLiteral("tooth-choice-plain"));
        dialog.Accept();
    });
    Pick(page().ui.likuv, QStringLiteral("Вставити зубну формулу"));
    EXPECT_FALSE(enabledWithoutTeeth);
    // The inserted "18, 18" is six characters, so the caret moves from 7 to 13; nothing is put
    // between the teeth and the text that follows.
    EXPECT_EQ(Field("likuv"), "Пломба 18, 18зуба") << "a tooth clicked twice is listed twice";
    EXPECT_EQ(page().ui.likuv->textCursor().position(), 13);

    // The quadrant notation.
    SetFormulaType(0);
    WhenModal([&] {
        windows.formulaD->ClickTooth(false, kLeftColumnX);
        windows.formulaD->ClickTooth(true, kRightColumnX);
        windows.formulaD->Accept();
    });
    Pick(page().ui.skargy, QStringLiteral("Вставити зубну формулу"));
    EXPECT_EQ(Field("skargy"), "8_|, |`8");
}

TEST_F(VisitMenusTest, RightsOfTheHistoryAndOfTheMenus) {
    // Two visits for patient 5; the second, newer one is the last tab.
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/2/2007#,True)"));
    ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv) VALUES(5,#4/3/2007#,False)"));
    LogInAs(2);  // no history right, no menu right
    // The card is shown again under user 2 so its rights apply to the page.
    kart().hide();
    kart().show();
    page().LoadVisits();
    // The older visit: both menu picks are refused with the same message, and neither one puts the
    // row into edit.
    page().SelectVisitTab(0);
    Pick(page().ui.skargy, QStringLiteral("Огляд"));
    Pick(page().ui.likuv, QStringLiteral("Вставити зубну формулу"));
    EXPECT_EQ(prompts.Texts(), QStringList(2, QStringLiteral("У Вас не має прав на зміну історії хвороби !")));
    EXPECT_FALSE(visits().IsEditing());

    // The newest visit may still be filled from the menus.
    page().SelectVisitTab(1);
    WhenModal([&] { windows.formulaD->Accept(); });
    Pick(page().ui.skargy, QStringLiteral("Огляд"));
    EXPECT_EQ(Field("skargy"), "Скарг немає");
    page().SaveVisit();

    prompts.Clear();
    // The menu editor needs its own right, and its refusal comes with a message naming where that
    // right is set.
    Pick(page().ui.diag, QStringLiteral("Редактор..."));
    EXPECT_EQ(prompts.Texts(),
              QStringList{"Це меню дозволено редагувати лише користувачу, якому надано право змінювати меню !\n\r"
                          "Змінити цей параметр можна тут:\n\r"
                          "Головне вікно Orvex -> меню \"Налаштування\"->\"Користувачі та паролі\""});
}

TEST_F(VisitMenusTest, MissingOrDamagedFilesStillGiveTheFixedItems) {
    QFile::remove(ConfigFolder() + "an.mns");
    // The level "x" cannot be read, and the line after it is not read either: only "Перший" is
    // built from this file.
    WriteMenu("sk.mns", {"0_Перший_a", "x_Зіпсований_b", "0_Після_c"});
    page().menus().LoadAll();
    auto captions = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) list.append(a->text());
        return list;
    };
    // With an.mns missing, the objective menu holds only its two fixed items and no error is shown
    // for it.
    EXPECT_EQ(captions(page().menus().menu(VisitMenus::Objective)),
              QStringList({"Вставити зубну формулу", "Редактор..."}));
    EXPECT_EQ(captions(page().menus().menu(VisitMenus::Complaints)),
              QStringList({"Перший", "Вставити зубну формулу", "Редактор..."}));
    ASSERT_EQ(prompts.Texts(ScriptedPrompter::Kind::Error).size(), 1);
    EXPECT_TRUE(prompts.Texts(ScriptedPrompter::Kind::Error)[0].contains(QStringLiteral("\"x\"")));
}

// The shipped menus, open with a sub-menu, for a look by eye.
TEST_F(VisitMenusTest, ShippedMenusLookTidy) {
    // The shipped files replace those from SetUp; "Lik.mns" is removed on each pass so that only
    // the lower-case shipped treatment file remains.
    for (const char* file : {"sk.mns", "an.mns", "diag.mns", "lik.mns"}) {
        const QString name = QString::fromLatin1(file);
        QFile::remove(ConfigFolder() + name);
        QFile::remove(ConfigFolder() + "Lik.mns");
        ASSERT_TRUE(QFile::copy(test::ImageFolder() + "/config/" + name, ConfigFolder() + name));
    }
    page().menus().LoadAll();
    const struct {
        VisitMenus::Kind kind;
        int sub;
        const char* name;
    } menus[] = {{VisitMenus::Complaints, 0, "menu-complaints"},
                 {VisitMenus::Objective, 0, "menu-objective"},
                 {VisitMenus::Diagnosis, 0, "menu-diagnosis"},
                 {VisitMenus::Treatment, 2, "menu-treatment"}};
    for (const auto& m : menus) {
        QMenu* menu = page().menus().menu(m.kind);
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        SaveScreen(menu, QString::fromLatin1(m.name));
        QMenu* sub = menu->actions()[m.sub]->menu();
        ASSERT_TRUE(sub);
        QMenu* deeper = nullptr;
        // The last nested sub-menu found is opened too, if the sub-menu has any.
        for (QAction* a : sub->actions())
            if (a->menu()) deeper = a->menu();
        sub->popup(QPoint(0, 0));
        QApplication::processEvents();
        SaveScreen(sub, QString::fromLatin1(m.name) + "-sub");
        if (deeper) {
            deeper->popup(QPoint(0, 0));
            QApplication::processEvents();
            SaveScreen(deeper, QString::fromLatin1(m.name) + "-sub2");
            deeper->close();
        }
        sub->close();
        menu->close();
    }
    // The treatment editor on the shipped menu.
    WhenModal([&] {
        TLMenuEditForm& editor = *windows.lMenuEdit;
        // Selects the shipped treatment item by its caption; if no node has that caption,
        // current() stays empty and the assertion fails.
        for (TemplateTree::Node* node : editor.tree().Nodes())
            if (node->caption == QStringLiteral("Пломба світлова, II клас")) editor.Select(node);
        ASSERT_TRUE(editor.current());
        SaveScreen(&editor, QStringLiteral("editor-treatment-shipped"));
        editor.reject();
    });
    // The handler rejects the editor, so Edit reports that nothing was changed.
    EXPECT_FALSE(windows.lMenuEdit->Edit());
}

}  // namespace
}  // namespace orvex
