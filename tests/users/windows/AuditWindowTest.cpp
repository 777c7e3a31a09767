/*
 * Drives the audit journal window end to end: a rights change saved in the users window, the
 * journal opened from the main menu, its filter and its chain check, and the card history reached
 * with and without the right. Each test logs in first, because what is offered and what gets
 * written depend on the logged-in user's rights. The window's table is read back column by column
 * through Column. The audit rows themselves are counted and read with direct queries on the audit
 * table.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/TMainForm.h"
#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "patients/TKartForm.h"
#include "support/WindowTest.h"
#include "users/TAuditForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

class AuditWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Every window is created after the base set-up, so each test starts with all of them
        // built.
        CreateAll();
    }
    // Returns one column's texts from top to bottom, so a position in the result is also the table
    // row; it reads an item from every cell in the column.
    QStringList Column(int column) {
        QStringList texts;
        QTableWidget* list = windows.audit->ui.list;
        for (int r = 0; r < list->rowCount(); ++r) texts << list->item(r, column)->text();
        return texts;
    }
};

// Rights changed in the users window leave their row under the administrator who changed them; he
// reads them in "Журнал змін", and his reading is written too.
TEST_F(AuditWindowTest, AdministratorReadsWhoChangedWhatAndTheReadingIsWritten) {
    AddUser(QStringLiteral("Петренко"), {});
    ASSERT_TRUE(LogIn(QStringLiteral("Адміністратор")));
    TUserCfgForm* users = windows.userCfg.get();
    users->show();
    ASSERT_TRUE(users->rows().Locate(QStringLiteral("uname"), QStringLiteral("Петренко")));
    users->allreg->setChecked(true);
    // The change is posted before the window closes, so the journal has an allreg row to show.
    users->PostChanges();
    users->reject();

    QAction* journal =
        test::WindowTest::MenuItem(windows.main.get(), QStringLiteral("Налаштування/Журнал змін"));
    ASSERT_TRUE(journal && journal->isEnabled());
    journal->trigger();
    TAuditForm* form = windows.audit.get();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Журнал змін");
    // Column 6 holds the changed field's name, so its position finds the row of the allreg change;
    // on a miss the assertion prints the whole column.
    const int row = int(Column(6).indexOf(QStringLiteral("allreg")));
    ASSERT_GE(row, 0) << Column(6).join(u',').toStdString();
    EXPECT_EQ(Column(1)[row], "Адміністратор");
    EXPECT_EQ(Column(3)[row], "Користувачі та права");
    EXPECT_EQ(Column(5)[row], "змінено");
    // Columns 7 and 8 hold the value before and after the change, shown as the words "ні" and
    // "так".
    EXPECT_EQ(Column(7)[row], "ні");
    EXPECT_EQ(Column(8)[row], "так");
    EXPECT_EQ(Column(5)[0], "переглянуто") << "newest first: the opening itself";
    SaveScreen(form, QStringLiteral("audit-journal"));

    // Filters: a kind of record with nothing in it.
    form->ui.kind->setCurrentIndex(form->ui.kind->findText(QStringLiteral("Оплати")));
    // Refresh applies the kind chosen in the filter.
    form->Refresh();
    EXPECT_EQ(form->ui.list->rowCount(), 0);

    // On the untouched table the check reports the journal whole; once record 1's user name is
    // rewritten in place, the same check names record №1.
    form->CheckChain();
    EXPECT_EQ(prompts.Texts().last(),
              "Журнал змін цілий: жоден запис не змінено, не вставлено і не видалено.");
    ctx.db.ExecNative(QStringLiteral("UPDATE audit SET auname='Хтось' WHERE aid=1"));
    form->CheckChain();
    EXPECT_EQ(prompts.Texts().last(),
              "Журнал змін пошкоджено: запис №1 змінено, або перед ним вставлено чи видалено запис.");
}

// A doctor without the right to edit visits sees neither the item nor the history, whatever way he
// reaches it; one with it reads his patient's card history, and that reading is written.
TEST_F(AuditWindowTest, CardHistoryNeedsTheRightWhereverItIsAsked) {
    Rights plain;
    Rights editor;
    editor.vedit = editor.allreg = true;
    AddUser(QStringLiteral("Гнатюк"), plain);
    AddUser(QStringLiteral("Коваль"), editor);
    ctx.db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(1,\"Бондар Ірина\",1,0)"));

    ASSERT_TRUE(LogIn(QStringLiteral("Гнатюк")));
    // The plain doctor is refused at the menu, and then each direct entry point is tried as well.
    EXPECT_FALSE(test::WindowTest::MenuItem(windows.main.get(), QStringLiteral("Налаштування/Журнал змін"))
                     ->isEnabled());
    // The audit rows are counted before the refused calls, so an unchanged count shows that
    // neither call wrote a reading.
    const qint64 before =
        ctx.db.QueryNative(QStringLiteral("SELECT count(*) FROM audit")).Value(0, 0).toLongLong();
    windows.audit->OpenJournal();
    windows.audit->OpenCardHistory(1, QStringLiteral("Бондар Ірина"));
    EXPECT_FALSE(windows.audit->isVisible());
    EXPECT_EQ(ctx.db.QueryNative(QStringLiteral("SELECT count(*) FROM audit")).Value(0, 0).toLongLong(),
              before)
        << "nothing read, nothing written";
    // By this point two prompts are expected in all.
    EXPECT_EQ(prompts.Texts().size(), 2);

    ASSERT_TRUE(LogIn(QStringLiteral("Коваль")));
    // The diagnosis changes before the history opens, so the list has a diagnoz row to show.
    ctx.db.Exec(QStringLiteral("UPDATE pac SET diagnoz=\"пародонтит\" WHERE pid=1"));
    windows.audit->OpenCardHistory(1, QStringLiteral("Бондар Ірина"));
    ASSERT_TRUE(windows.audit->isVisible());
    EXPECT_EQ(windows.audit->windowTitle(), "Історія змін картки: Бондар Ірина");
    EXPECT_EQ(Column(5).first(), "переглянуто");
    EXPECT_TRUE(Column(6).contains(QStringLiteral("diagnoz")));
    // The newest audit row, by highest aid, is the reading written by opening the history:
    // Коваль's, for table pac and patient 1.
    const Rows last = ctx.db.QueryNative(
        QStringLiteral("SELECT auname, atable, akey, apid, aaction FROM audit ORDER BY aid DESC LIMIT 1"));
    EXPECT_EQ(last.Value(0, 0).toString(), "Коваль");
    EXPECT_EQ(last.Value(0, 1).toString(), "pac");
    EXPECT_EQ(last.Value(0, 3).toLongLong(), 1);
    EXPECT_EQ(last.Value(0, 4).toString(), "переглянуто");
}

}  // namespace
}  // namespace orvex
