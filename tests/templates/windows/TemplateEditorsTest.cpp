/*
 * Drives the template editor windows for complaints and objective, diagnoses, treatments and quick
 * menus through the card-file test fixture. Each test writes a menu file into the config folder,
 * sets up a WhenModal callback, then calls the editor's Edit, which runs the window modally while
 * the callback clicks and types. After Edit returns, the test checks its result, the file as
 * stored, the prompts shown and the "menurefresh" message sent over the network. One test goes
 * through the card window and visit page to check that a saved treatment menu is offered at once,
 * with the new price and report code reaching the visit records.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include "CardFileFixture.h"
#include "core/Paths.h"
#include "core/TextFile.h"
#include "core/db/RowSet.h"
#include "finance/MoneyEdit.h"
#include "finance/TUOPForm.h"
#include "patients/TFormulaForm.h"
#include "patients/TKartForm.h"
#include "patients/VisitMenus.h"
#include "patients/VisitPage.h"
#include "templates/TDMenuEditForm.h"
#include "templates/QuickMenus.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TMenuEditForm.h"
#include "templates/TSAMenuEditForm.h"
#include "templates/TemplateFile.h"

namespace orvex {
namespace {

class TemplateEditorsTest : public test::CardFileTest {
protected:
    void SetUp() override {
        // The base fixture's setup runs first, and the patient row is added afterwards.
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
    }
    static QStringList Lines(std::initializer_list<const char*> lines) {
        QStringList list;
        for (const char* line : lines) list.append(QString::fromUtf8(line));
        return list;
    }
    void WriteMenu(const char* name, const QStringList& lines) {
        // Any file of that name in another case is removed first; otherwise the case-insensitive
        // lookup could find the old file instead of the one written here.
        QFile::remove(TemplateFilePath(ConfigFolder(), QString::fromLatin1(name)));
        // The name is appended straight to ConfigFolder(), so that path must already end with a
        // separator.
        WriteTextLines(ConfigFolder() + QString::fromLatin1(name), lines);
    }
    // Reads back through the same case-insensitive lookup the editors use.
    QStringList Stored(const char* name) { return ReadTextLines(TemplateFilePath(ConfigFolder(), QString::fromLatin1(name))); }
    // Records a failure and returns null when no node has the caption, so a missing node shows up
    // as a failure rather than as a crash inside the search.
    static TemplateTree::Node* Find(TemplateEditor& editor, const char* caption) {
        for (TemplateTree::Node* node : editor.tree().Nodes())
            if (node->caption == QString::fromUtf8(caption)) return node;
        ADD_FAILURE() << caption;
        return nullptr;
    }
    static QString Dump(const TemplateEditor& editor) { return editor.tree().Lines().join(u'|'); }
};

TEST_F(TemplateEditorsTest, ComplaintsEditorKeepsPayloadsWithTheirNodes) {
    WriteMenu("sk.mns", Lines({"0_Біль_", "1_Від холодного_Біль від холодного", "1_Нічний_Нічний біль", "0_Огляд_Скарг немає"}));
    TSAMenuEditForm& editor = *windows.saMenuEdit;
    // Each flag starts opposite to what is expected, so a callback that never runs fails the
    // checks after Edit.
    bool savedOnShow = true, hintShown = false, payloadOfParent = true;
    QString title, label;
    WhenModal([&] {
        title = editor.windowTitle();
        label = editor.ui.label->text();
        savedOnShow = editor.base.saveButton->isEnabled();
        // With no node selected, the payload place shows the hint instead of a text editor.
        hintShown = editor.base.payloadPlace->currentWidget() == editor.base.hint;
        editor.Select(Find(editor, "Біль"));
        // A node with children has no payload to edit, so the hint stays when one is selected.
        payloadOfParent = editor.base.payloadPlace->currentWidget() != editor.base.hint;
        EXPECT_FALSE(editor.base.deleteButton->isEnabled()) << "a node with children stays";
        EXPECT_FALSE(editor.base.upButton->isEnabled());

        // Edit a payload, move the node up, select another: the text stays with its node.
        editor.Select(Find(editor, "Нічний"));
        EXPECT_TRUE(editor.base.outButton->isEnabled() == false) << "not the first child";
        // The typed line break is not kept; the stored payload becomes "Нічний біль,що іррадіює".
        editor.ui.text->setPlainText(QStringLiteral("Нічний біль,\nщо іррадіює"));
        editor.MoveUp();
        editor.Select(Find(editor, "Огляд"));
        // The edited text went with its node when it moved up, before another node was selected.
        EXPECT_EQ(Dump(editor), "0_Біль_|1_Нічний_Нічний біль,що іррадіює|1_Від холодного_Біль від холодного|0_Огляд_Скарг немає");
        // Added and deleted at once: nothing else changes.
        editor.AddSubmenu();
        // AddSubmenu selects the new child, and its caption is the mode's default.
        EXPECT_EQ(editor.current()->caption, "Нові скарги");
        editor.Remove();
        editor.Select(Find(editor, "Нічний"));
        // Нічний is now the first child of Біль, so it can move out, to just before Біль at level
        // 0.
        editor.MoveOut();
        // The "_" in the new caption is stored as a space.
        editor.SetCaption(Find(editor, "Нічний"), QStringLiteral("Нічний_біль"));
        SaveScreen(&editor, QStringLiteral("editor-complaints"));
        editor.Save();
    });
    // Edit returns true because the session ended in Save.
    EXPECT_TRUE(editor.Edit(TSAMenuEditForm::Mode::Complaints));
    EXPECT_EQ(title, "Редагування меню СКАРГИ");
    EXPECT_EQ(label, "Скарги:");
    EXPECT_FALSE(savedOnShow);
    EXPECT_TRUE(hintShown);
    EXPECT_FALSE(payloadOfParent);
    EXPECT_EQ(Stored("sk.mns"), Lines({"0_Нічний біль_Нічний біль,що іррадіює", "0_Біль_", "1_Від холодного_Біль від холодного",
                                       "0_Огляд_Скарг немає"}));
    // Saving sends "menurefresh" so that other open copies rebuild their menus.
    EXPECT_TRUE(network->sent.contains(QStringLiteral("menurefresh")));

    // The objective mode edits its own file.
    WriteMenu("an.mns", Lines({"0_Порожнина_Каріозна порожнина"}));
    WhenModal([&] {
        title = editor.windowTitle();
        label = editor.ui.label->text();
        editor.AddMenu();
        // The objective mode uses its own default caption for a new item.
        EXPECT_EQ(editor.current()->caption, "Новий об`єктивний стан");
        // A rejected session makes Edit return false and leaves an.mns as written.
        editor.reject();
    });
    EXPECT_FALSE(editor.Edit(TSAMenuEditForm::Mode::Objective));
    EXPECT_EQ(title, "Редагування меню ОБ`ЄКТИВНО");
    EXPECT_EQ(label, "Об'єктивно:");
    EXPECT_EQ(Stored("an.mns").size(), 1) << "nothing saved";
}

TEST_F(TemplateEditorsTest, DiagnosisEditorWritesDashesForEmptyTextsAndDiscardsOnClose) {
    WriteMenu("diag.mns", Lines({"0_Карієс_\"Середній карієс\",\"Біль від солодкого\",Порожнина", "0_Інше_Інше,-,-"}));
    TDMenuEditForm& editor = *windows.dMenuEdit;
    QString complaints;
    WhenModal([&] {
        editor.Select(Find(editor, "Карієс"));
        // The quoted complaints element is shown without its quotes.
        complaints = editor.ui.complaints->text();
        editor.ui.complaints->clear();
        editor.Select(Find(editor, "Інше"));
        EXPECT_EQ(editor.ui.complaints->text(), QString()) << "\"-\" is shown empty";
        editor.Remove();
        // Closing with the window's close box keeps nothing: the removal and the cleared
        // complaints are dropped, and Edit returns false.
        editor.close();  // the close box: nothing kept
    });
    EXPECT_FALSE(editor.Edit());
    EXPECT_EQ(complaints, "Біль від солодкого");
    EXPECT_EQ(Stored("diag.mns").size(), 2);

    WhenModal([&] {
        // A new session rereads the file, so the removed node is back.
        EXPECT_EQ(editor.tree().Nodes().size(), 2) << "reopened from the file";
        editor.Select(Find(editor, "Карієс"));
        editor.ui.complaints->clear();
        editor.AddMenu();
        // A new diagnosis starts with all three texts empty, written as dashes, and goes after the
        // last top-level node.
        EXPECT_EQ(editor.current()->payload, "-,-,-");
        SaveScreen(&editor, QStringLiteral("editor-diagnosis"));
        editor.Save();
    });
    EXPECT_TRUE(editor.Edit());
    // The cleared complaints are stored as "-", and the other elements keep their original
    // quoting.
    EXPECT_EQ(Stored("diag.mns"), Lines({"0_Карієс_\"Середній карієс\",-,Порожнина", "0_Інше_Інше,-,-", "0_Новий діагноз_-,-,-"}));
}

TEST_F(TemplateEditorsTest, TreatmentEditorReportEntriesAndPrices) {
    WriteMenu("lik.mns", Lines({"0_Огляд_Огляд,0,105", "0_Пломба_Пломба,9,21,110000", "0_Невідомий_Щось,999,100"}));
    TLMenuEditForm& editor = *windows.lMenuEdit;
    auto row = [&](int r) {
        return editor.ui.entries->item(r, 1)->text() + " | " + editor.ui.entries->item(r, 2)->text();
    };
    WhenModal([&] {
        editor.Select(Find(editor, "Огляд"));
        // The price is stored in kopecks and shown in hryvnias with a decimal comma: 105 becomes
        // "1,05".
        EXPECT_EQ(editor.ui.price->text(), "1,05");
        ASSERT_EQ(editor.ui.entries->rowCount(), 1);
        // The "0" entry shows the placeholder texts in both columns and cannot be removed or
        // replaced.
        EXPECT_EQ(row(0), "- відсутня - | - відсутній -");
        EXPECT_FALSE(editor.ui.removeEntryButton->isEnabled());
        EXPECT_FALSE(editor.ui.replaceEntryButton->isEnabled());

        editor.ChooseCode(editor.ui.items->findText(QStringLiteral("Ускладнений карієс постійних зубів: періодонтит")));
        editor.AddEntry();
        // The first real entry takes the place of the "0" placeholder.
        EXPECT_EQ(ParseTreatment(editor.current()->payload).entries, QStringList{"12"});

        // Code 40 asks for labour units and goes first.
        editor.ChooseCode(editor.ui.items->findText(
            QStringLiteral("Санованих у плановому порядку та за зверненням, усього (осіб; УОП)")));
        // Set up before AddEntry, because AddEntry opens the units window modally for this code.
        WhenModal([] {
            auto* units = qobject_cast<TUOPForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(units);
            units->ui.units->setText(QStringLiteral("2,5"));
            QTest::mouseClick(units->ui.okButton, Qt::LeftButton);
        });
        editor.AddEntry();
        // The units typed, 2,5, become the multiplier prefix of the new entry.
        EXPECT_EQ(ParseTreatment(editor.current()->payload).entries, QStringList({"2,5x40", "12"}));
        EXPECT_TRUE(row(0).startsWith(QStringLiteral("2,5xСанованих")));
        SaveScreen(&editor, QStringLiteral("editor-treatment"));

        editor.ui.entries->selectRow(1);
        editor.RemoveEntry();
        EXPECT_EQ(ParseTreatment(editor.current()->payload).entries, QStringList{"2,5x40"});
        editor.RemoveEntry();
        // Removing the last entry brings back the "0" placeholder.
        EXPECT_EQ(ParseTreatment(editor.current()->payload).entries, QStringList{"0"}) << "the only one becomes 0";

        // A code the catalogue lacks shows empty.
        editor.Select(Find(editor, "Невідомий"));
        // Code 999 is not in the catalogue, so both cells are empty while the entry stays.
        EXPECT_EQ(row(0), " | ");

        // The price, typed.
        editor.Select(Find(editor, "Пломба"));
        editor.ui.price->setFocus();
        editor.ui.price->selectAll();
        // The price is typed in hryvnias, so 1250 is stored as 125000 kopecks.
        Type(editor.ui.price, QStringLiteral("1250"));
        // New nodes: a sibling takes its caption as description, a child starts as "Нове лікування".
        editor.AddSubmenu();
        // A new child treatment gets the default description in quotes, with a "0" entry and price
        // 0.
        EXPECT_EQ(editor.current()->payload, "\"Нове лікування\",0,0");
        editor.Remove();
        editor.AddMenu();
        editor.SetCaption(editor.current(), QStringLiteral("Чистка_зубів"));
        // The added sibling's description follows its caption, with the "_" turned into a space.
        EXPECT_EQ(editor.current()->payload, "\"Чистка зубів\",0,0");
        editor.Save();
    });
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(Stored("lik.mns"), Lines({"0_Огляд_Огляд,0,105", "0_Пломба_Пломба,9,21,125000", "0_Невідомий_Щось,999,100",
                                        "0_Чистка зубів_\"Чистка зубів\",0,0"}));
}

// A treatment added with "Додати меню" whose caption is accepted as it stands (Enter, or Esc) still
// gets the caption as its description, as a changed caption does.
TEST_F(TemplateEditorsTest, ANewTreatmentTakesItsCaptionWhenTheCaptionEditEndsUnchanged) {
    WriteMenu("lik.mns", Lines({"0_Огляд_Огляд,0,105"}));
    TLMenuEditForm& editor = *windows.lMenuEdit;
    const struct {
        Qt::Key key;
        const char* typed;
        const char* payload;
    } cases[] = {{Qt::Key_Return, "", "\"Нове лікування\",0,0"},
                 {Qt::Key_Escape, "", "\"Нове лікування\",0,0"},
                 {Qt::Key_Return, "Чистка", "Чистка,0,0"}};
    QStringList payloads, shown;
    WhenModal([&] {
        for (const auto& c : cases) {
            editor.Select(Find(editor, "Огляд"));
            editor.AddMenu();
            // After AddMenu the caption is open for editing in a line edit inside the tree's
            // viewport.
            auto* line = editor.base.TV1->viewport()->findChild<QLineEdit*>();
            ASSERT_TRUE(line) << "the caption is being edited";
            if (*c.typed) {
                line->selectAll();
                Type(line, QString::fromUtf8(c.typed));
            }
            QTest::keyClick(line, c.key);
            QApplication::processEvents();  // the edit ends once the key is handled
            ASSERT_TRUE(editor.current()) << int(c.key);
            ASSERT_TRUE(editor.isVisible()) << int(c.key);
            payloads.append(editor.current()->payload);
            // The description field shows the description that went into the payload.
            shown.append(editor.ui.description->toPlainText());
            editor.Remove();
            // Deleting the closed caption editor now keeps the next case from finding it with
            // findChild.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed caption editor
        }
        editor.reject();
    });
    // Only the recorded payloads and descriptions are checked; the result of this rejected session
    // is not.
    editor.Edit();
    EXPECT_EQ(payloads, Lines({cases[0].payload, cases[1].payload, cases[2].payload}));
    EXPECT_EQ(shown, Lines({"Нове лікування", "Нове лікування", "Чистка"}));
}

// A report entry a visit cannot count is refused by the editor: saving says which and shows its
// treatment, and nothing is written until it is replaced or removed.
TEST_F(TemplateEditorsTest, AnUnreadableReportEntryIsRefusedOnSaving) {
    const QStringList file = Lines({"0_Огляд_Огляд,0,105", "0_Пломба_Пломба,\"1,,5x51\",9,110000"});
    WriteMenu("lik.mns", file);
    TLMenuEditForm& editor = *windows.lMenuEdit;
    bool stayed = false;
    QString selected;
    WhenModal([&] {
        editor.Select(Find(editor, "Огляд"));
        editor.ui.description->setPlainText(QStringLiteral("Огляд порожнини рота"));
        // Save refuses while the Пломба treatment holds an unreadable entry, and the editor stays
        // open.
        EXPECT_FALSE(editor.Save());
        stayed = editor.isVisible();
        // The refused save selects the treatment that holds the bad entry.
        selected = editor.current() ? editor.current()->caption : QString();
        EXPECT_EQ(Stored("lik.mns"), file) << "nothing written";
        editor.ui.entries->selectRow(0);
        // Row 0 of Пломба's table is its only bad entry, so removing it leaves only code 9.
        editor.RemoveEntry();
        // The description typed before the refused save is still there when the second save
        // succeeds.
        EXPECT_TRUE(editor.Save());
    });
    EXPECT_TRUE(editor.Edit());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(selected, "Пломба");
    EXPECT_EQ(prompts.Texts(), QStringList{"Пункт звіту \"1,,5x51\" лікування \"Пломба\" не можна прочитати. Замініть "
                                           "або видаліть його."});
    // The new description contains spaces, so it is written in quotes.
    EXPECT_EQ(Stored("lik.mns"), Lines({"0_Огляд_\"Огляд порожнини рота\",0,105", "0_Пломба_Пломба,9,110000"}));
}

TEST_F(TemplateEditorsTest, WithoutThePriceRightThePricesStayAsStored) {
    WriteMenu("lik.mns", Lines({"0_Пломба_Пломба,9,21,110000"}));
    // Without the pvis right the price field is hidden, and saving keeps each stored price as it
    // was.
    ctx.user.rights.pvis = false;
    TLMenuEditForm& editor = *windows.lMenuEdit;
    bool priceShown = true;
    WhenModal([&] {
        editor.Select(Find(editor, "Пломба"));
        priceShown = editor.ui.price->isVisibleTo(&editor);
        editor.ui.description->setPlainText(QStringLiteral("Пломба світлова"));
        editor.Save();
    });
    EXPECT_TRUE(editor.Edit());
    EXPECT_FALSE(priceShown);
    EXPECT_EQ(Stored("lik.mns"), Lines({"0_Пломба_\"Пломба світлова\",9,21,110000"}));
}

// Through the windows: the treatment editor opened from the visit's menu changes a price and a code,
// and the menu offers the change at once.
TEST_F(TemplateEditorsTest, AnEditorsSaveRebuildsItsMenu) {
    WriteMenu("lik.mns", Lines({"0_Пломба_Пломба,9,21,110000"}));
    TKartForm& kart = *windows.kart;
    kart.show();
    // Page 1 of the card window holds the visits.
    kart.ui.pages->setCurrentIndex(1);
    VisitPage& page = *kart.ui.visits;
    // The visit menus are loaded before the visit is added, so the context menu has items to
    // offer.
    page.menus().LoadAll();
    page.AddVisit();
    // Set up before the context menu choice that opens the treatment editor, which runs modally.
    WhenModal([&] {
        TLMenuEditForm& editor = *windows.lMenuEdit;
        editor.Select(Find(editor, "Пломба"));
        editor.ui.price->setFocus();
        editor.ui.price->selectAll();
        Type(editor.ui.price, QStringLiteral("900"));
        editor.ChooseCode(editor.ui.items->findText(QStringLiteral("Пломби з композиту хімічного твердіння")));
        // Row 1 holds code 21, which the chosen catalogue item replaces.
        editor.ui.entries->selectRow(1);
        editor.ReplaceEntry();
        editor.Save();
    });
    OpenContextMenu(page.ui.likuv->viewport(), QPoint(5, 5), [&](QMenu* menu) { Choose(menu, QStringLiteral("Редактор...")); });
    QString total;
    // Set up before choosing Пломба, which opens the formula window modally with the treatment's
    // price.
    WhenModal([&] {
        total = windows.formula->ui.total->text();
        windows.formula->Accept();
    });
    OpenContextMenu(page.ui.likuv->viewport(), QPoint(5, 5), [&](QMenu* menu) { Choose(menu, QStringLiteral("Пломба")); });
    // The new price, 90000 kopecks, is shown as "900,00".
    EXPECT_EQ(total, "900,00");
    page.SaveVisit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sum FROM vidv")).toDouble(), 900);
    const Rows items = ctx.db.Query(QStringLiteral("SELECT fid FROM zvit ORDER BY fid"));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Value(0, "fid").toInt(), 9);
    // The visit's report rows carry code 9 and the replacing code 20, so the menu used the saved
    // file.
    EXPECT_EQ(items.Value(1, "fid").toInt(), 20);
}

TEST_F(TemplateEditorsTest, QuickMenuEditorEditsOneLine) {
    // Two quick menus are written; Edit(2) opens the second, as the phrases checked inside show.
    WriteQuickMenus(ConfigFolder() + "menus.cfg", {{QStringLiteral("Біль")}, {QStringLiteral("Карієс"), QStringLiteral("Пульпіт")}});
    TMenuEditForm& editor = *windows.menuEdit;
    WhenModal([&] {
        EXPECT_EQ(editor.phrases(), QStringList({"Карієс", "Пульпіт"}));
        // Save and add stay disabled until there is a change or typed text.
        EXPECT_FALSE(editor.ui.saveButton->isEnabled());
        EXPECT_FALSE(editor.ui.addButton->isEnabled());
        // Removing with nothing selected only shows the prompt checked after Edit.
        editor.RemovePhrase();  // nothing selected
        editor.ui.text->setText(QString(300, u'а'));
        // The line edit holds at most 255 characters.
        EXPECT_EQ(editor.ui.text->text().size(), 255);
        editor.ui.text->setText(QStringLiteral("Гострий \"серозний\", періодонтит"));
        editor.AddPhrase();
        editor.ui.phrases->setCurrentRow(0);
        editor.MoveUp();  // the first stays first
        EXPECT_EQ(editor.phrases().first(), "Карієс");
        editor.MoveDown();
        editor.ui.phrases->setCurrentRow(2);
        editor.MoveDown();  // the last stays last
        // MoveUp did nothing on the first row, MoveDown swapped rows 0 and 1, and on the last row
        // MoveDown did nothing.
        EXPECT_EQ(editor.phrases(), QStringList({"Пульпіт", "Карієс", "Гострий \"серозний\", періодонтит"}));
        editor.ui.phrases->setCurrentRow(0);
        editor.RemovePhrase();
        // After a removal the row that took the removed one's place is selected.
        EXPECT_EQ(editor.ui.phrases->currentRow(), 0) << "the selection stays in place";
        SaveScreen(&editor, QStringLiteral("editor-quick-menu"));
        editor.Save();
    });
    EXPECT_TRUE(editor.Edit(2));
    EXPECT_EQ(prompts.Texts(), QStringList{"Спочатку виберіть пункт меню, а тобі натисність \"Видалити\"."});
    const QList<QStringList> menus = ReadQuickMenus(ConfigFolder() + "menus.cfg");
    EXPECT_EQ(menus.value(0), QStringList{"Біль"});
    // Quotes and commas in a phrase are stored and read back as typed.
    EXPECT_EQ(menus.value(1), QStringList({"Карієс", "Гострий \"серозний\", періодонтит"})) << "read back as typed";
    EXPECT_TRUE(network->sent.contains(QStringLiteral("menurefresh")));

    // Cancelled changes are gone when it opens again.
    WhenModal([&] {
        editor.ui.phrases->setCurrentRow(0);
        editor.RemovePhrase();
        editor.reject();
    });
    // A rejected session leaves the file as saved and makes Edit return false.
    EXPECT_FALSE(editor.Edit(2));
    WhenModal([&] {
        // Reopening rereads the file, so both saved phrases are there again.
        EXPECT_EQ(editor.phrases().size(), 2);
        editor.reject();
    });
    editor.Edit(2);
}

}  // namespace
}  // namespace orvex
