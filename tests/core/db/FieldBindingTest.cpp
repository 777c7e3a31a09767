/*
 * Checks how FieldBinding ties a patient card's widgets to the current row of a RowSet over pac:
 * showing values as the row moves, putting the row into Edit on a user change, posting it, and
 * restoring fields when an edit is refused or cancelled. The fixture inserts two patients, binds a
 * line edit, two combo boxes (one stored by index, one by text), a date edit, a check box and a
 * plain text edit, and opens the rows last, so the fields fill on opening. Further tests cover
 * read-only bindings, empty result sets, the declared column lengths and a date that can be
 * emptied to NULL.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/db/Database.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

// A patient card's fields bound to the patient list: a name line, a sex selector (by index), a
// shade selector (by text), the birth date, the village mark and the notes.
class FieldBindingTest : public test::DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        db.Exec(
            "INSERT INTO pac(pid,pname,sex,vita,birth,selo,notes) "
            "VALUES(1,\"Іваненко\",1,\"A2\",#5/1/2000#,False,\"н\")");
        db.Exec(
            "INSERT INTO pac(pid,pname,sex,vita,birth,selo,notes) "
            "VALUES(2,\"Петренко\",2,\"B1\",#6/2/1990#,True,null)");
        // Ordering by name puts Іваненко (pid 1) first and Петренко (pid 2) second, which the
        // tests assume.
        rows.SetSql("SELECT * FROM pac ORDER BY pname");
        // pid is the key that Post uses to write changes back to pac.
        rows.SetUpdateTable("pac", "pid");
        // The leading empty item makes a combo index equal to the stored sex number, 1 or 2.
        sex->addItems({"", "Чоловіча", "Жіноча"});
        vita->addItems({"A1", "A2", "B1"});
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* field : std::initializer_list<QWidget*>{name, sex, vita, birth, selo, notes})
            layout->addWidget(field);
        bindings.push_back(new FieldBinding(rows, "pname", name, &form));
        bindings.push_back(new FieldBinding(rows, "sex", sex, &form));
        auto* byText = new FieldBinding(rows, "vita", vita, &form);
        byText->SetComboValue(FieldBinding::ComboValue::Text);
        bindings.push_back(byText);
        bindings.push_back(new FieldBinding(rows, "birth", birth, &form));
        bindings.push_back(new FieldBinding(rows, "selo", selo, &form));
        bindings.push_back(new FieldBinding(rows, "notes", notes, &form));
        form.show();
        rows.Open();
    }
    QString StoredText(const QString& sql) { return db.Query(sql).Value(0, 0).toString(); }

    RowSet rows{db};
    QWidget form;
    QLineEdit* name = new QLineEdit(&form);
    QComboBox* sex = new QComboBox(&form);
    QComboBox* vita = new QComboBox(&form);
    QDateEdit* birth = new QDateEdit(&form);
    QCheckBox* selo = new QCheckBox(&form);
    QPlainTextEdit* notes = new QPlainTextEdit(&form);
    // The bindings are owned by form through their parent; the vector only reaches them, for
    // example to make the name binding read-only.
    std::vector<FieldBinding*> bindings;
};

TEST_F(FieldBindingTest, FieldsShowTheCurrentRow) {
    EXPECT_EQ(name->text(), "Іваненко");
    EXPECT_EQ(sex->currentIndex(), 1);
    EXPECT_EQ(vita->currentText(), "A2");
    EXPECT_EQ(birth->date(), QDate(2000, 5, 1));
    EXPECT_FALSE(selo->isChecked());
    EXPECT_EQ(notes->toPlainText(), "н");
    rows.Next();
    EXPECT_EQ(name->text(), "Петренко");
    EXPECT_EQ(sex->currentIndex(), 2);
    EXPECT_EQ(vita->currentText(), "B1");
    EXPECT_EQ(birth->date(), QDate(1990, 6, 2));
    EXPECT_TRUE(selo->isChecked());
    EXPECT_EQ(notes->toPlainText(), "");
    // Filling fields from the row must not count as an edit.
    EXPECT_EQ(rows.state(), RowSet::State::Browse);  // showing is no edit
    EXPECT_FALSE(rows.IsModified());
}

TEST_F(FieldBindingTest, UserChangesPutTheRowIntoEditAndArePosted) {
    name->setFocus();
    name->end(false);
    // Typing, not setText, is what a user change looks like, and it alone must switch the row to
    // Edit.
    QTest::keyClicks(name, "-Nova");
    EXPECT_EQ(rows.state(), RowSet::State::Edit);
    EXPECT_EQ(rows.Text("pname"), "Іваненко-Nova");
    EXPECT_EQ(name->text(), "Іваненко-Nova");
    sex->setCurrentIndex(2);
    vita->setCurrentIndex(2);
    birth->setDate(QDate(2001, 2, 3));
    selo->click();
    notes->setPlainText("алергія");
    rows.Post();
    EXPECT_EQ(StoredText("SELECT pname FROM pac WHERE pid=1"), "Іваненко-Nova");
    EXPECT_EQ(StoredText("SELECT sex FROM pac WHERE pid=1"), "2");
    EXPECT_EQ(StoredText("SELECT vita FROM pac WHERE pid=1"), "B1");
    // 2001-02-03 is stored as day 36925 counted from 12/30/1899.
    EXPECT_EQ(db.Query("SELECT birth FROM pac WHERE pid=1").Value(0, 0).toDouble(), 36925);
    // The check box was clear for pid 1, so one click stores true, read back as 1.
    EXPECT_EQ(StoredText("SELECT selo FROM pac WHERE pid=1"), "1");
    EXPECT_EQ(StoredText("SELECT notes FROM pac WHERE pid=1"), "алергія");
}

TEST_F(FieldBindingTest, RefusedEditRestoresTheField) {
    // An edit check returning false refuses the change; each widget below must fall back to the
    // row's value.
    rows.AddEditCheck([](RowSet&) { return false; });  // the card is locked on another workstation
    QTest::keyClicks(name, "X");
    EXPECT_EQ(name->text(), "Іваненко");
    sex->setCurrentIndex(0);
    // The selector goes back to index 1 and the row stays unchanged.
    EXPECT_EQ(sex->currentIndex(), 1);
    selo->click();
    EXPECT_FALSE(selo->isChecked());
    notes->setPlainText("інше");
    EXPECT_EQ(notes->toPlainText(), "н");
    EXPECT_EQ(rows.state(), RowSet::State::Browse);
    EXPECT_EQ(StoredText("SELECT pname FROM pac WHERE pid=1"), "Іваненко");
}

TEST_F(FieldBindingTest, CancelAndReadOnlyAndEmptySets) {
    QTest::keyClicks(name, "Z");
    selo->click();
    // Cancel drops both the typed letter and the click and shows the stored values again.
    rows.Cancel();
    EXPECT_EQ(name->text(), "Іваненко");
    EXPECT_FALSE(selo->isChecked());

    bindings[0]->SetReadOnly(true);
    EXPECT_TRUE(name->isReadOnly());
    // A read-only binding makes the line edit reject typing, so the row stays in Browse.
    QTest::keyClicks(name, "Z");
    EXPECT_EQ(name->text(), "Іваненко");
    EXPECT_EQ(rows.state(), RowSet::State::Browse);

    // With no row, fields are emptied and locked: the combo box is disabled and the notes are
    // read-only.
    rows.SetFilter("pid=99");
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(sex->isEnabled());
    EXPECT_TRUE(notes->isReadOnly());
    notes->setPlainText("x");
    EXPECT_EQ(notes->toPlainText(), "");
    EXPECT_EQ(rows.state(), RowSet::State::Browse);
}

// A text field takes no more than its column's declared length (notes: VARCHAR(50), pname:
// VARCHAR(100)); the excess of a paste is cut where it went in. A longer text stored before shows
// whole and may shrink, not grow.
TEST_F(FieldBindingTest, TextsStopAtTheirColumnsDeclaredLength) {
    EXPECT_EQ(name->maxLength(), 100);
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    // 80 letters pasted after the one already there: only 49 fit into VARCHAR(50), and the cursor
    // stops after them, at 50.
    notes->insertPlainText(QString(80, u'ж'));
    EXPECT_EQ(notes->toPlainText(), "н" + QString(49, u'ж'));
    EXPECT_EQ(notes->textCursor().position(), 50);
    notes->moveCursor(QTextCursor::Start);
    notes->insertPlainText(QStringLiteral("АБ"));
    EXPECT_EQ(notes->toPlainText(), "н" + QString(49, u'ж')) << "full: nothing more goes in";
    rows.Post();
    EXPECT_EQ(StoredText("SELECT notes FROM pac WHERE pid=1"), "н" + QString(49, u'ж'));

    // Written straight to the table, past the binding's limit, to stand for text stored earlier.
    db.Exec("UPDATE pac SET notes=\"" + QString(60, u'ф') + "\" WHERE pid=2");
    rows.Requery();
    rows.Next();
    // A stored text longer than the limit is shown whole, not cut.
    EXPECT_EQ(notes->toPlainText(), QString(60, u'ф'));
    notes->moveCursor(QTextCursor::End);
    // The field is already over its limit, so the new letter is refused.
    notes->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(notes->toPlainText(), QString(60, u'ф'));
    // Shrinking is allowed: one letter less posts as 59.
    notes->textCursor().deletePreviousChar();
    rows.Post();
    EXPECT_EQ(StoredText("SELECT notes FROM pac WHERE pid=2"), QString(59, u'ф'));
}

// A date field whose special value text stands for no date stores NULL when emptied.
TEST_F(FieldBindingTest, AnEmptiedDateIsStoredAsNull) {
    // The minimum date together with special value text stands for "no date"; the binding is made
    // after Open and shows the current row at once.
    auto* optional = new QDateEdit(&form);
    optional->setMinimumDate(QDate(1899, 12, 31));
    optional->setSpecialValueText(QStringLiteral(" "));
    new FieldBinding(rows, "fordat", optional, &form);
    EXPECT_EQ(optional->date(), optional->minimumDate()) << "no date shows the special text";
    optional->setDate(QDate(2007, 4, 2));
    rows.Post();
    // 2007-04-02 is stored as day 39174.
    EXPECT_EQ(db.Query("SELECT fordat FROM pac WHERE pid=1").Value(0, 0).toDouble(), 39174);
    // Going back to the minimum date empties the field, which must be stored as NULL, not as that
    // date.
    optional->setDate(optional->minimumDate());
    rows.Post();
    EXPECT_TRUE(db.Query("SELECT fordat FROM pac WHERE pid=1").Value(0, 0).isNull());
}

}  // namespace
}  // namespace orvex
