/*
 * Tests for the groups manager, the treatment plan, the firms and colleagues reference book and
 * the patient note, driven through the card file fixture. SetUp seeds four patients. Each test
 * then works the forms directly and checks the database with Scalar and Query. Modal dialogs are
 * handled by registering a callback with WhenModal before the call that opens them, so the checks
 * run inside the dialog's event loop. The prompts stub records every message text and gives back
 * queued answers. The network stub records sent messages and taken locks and can simulate a lock
 * held elsewhere.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "CardFileFixture.h"
#include "widgets/DateField.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "patients/CardPage.h"
#include "patients/TArchForm.h"
#include "patients/TDovForm.h"
#include "patients/TFormulaDForm.h"
#include "patients/TKartForm.h"
#include "patients/TPlanForm.h"
#include "patients/Tnotesform.h"

namespace orvex {
namespace {

using test::CardFileTest;

// The message expected from each refused change while ctx.serverLinkDown is set;
// ADoctorMovesAllOfHisOwnPatientsOnly expects it once for the move and once for the new group.
const QString kLinkDown = QStringLiteral("Не можна змінювати дані, оскільки відсутній зв`язок із сервером.");

// Fixture that seeds the pac table and wraps the card file's groups manager in helpers shared by
// all tests.
class RecordWindowsTest : public CardFileTest {
protected:
    // The third argument of AddPatientRow is the doctor, as LogInAs(1) later lists only patients 1
    // and 2. Patient 4's extra argument puts it in arch 1, the list the manager first shows on the
    // right.
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(1, QStringLiteral("Бондар Олег"), 1);
        AddPatientRow(2, QStringLiteral("Гнатюк Ірина"), 1);
        AddPatientRow(3, QStringLiteral("Кравець Петро"), 2);
        AddPatientRow(4, QStringLiteral("Лисенко Марта"), 2, 1);
    }
    // Both forms are owned by the fixture's windows. These accessors only dereference them, so
    // they assume the windows exist.
    TKartForm& kart() { return *windows.kart; }
    TArchForm& arch() { return *windows.arch; }
    // Reads the patient's group number straight from the database rather than from any form, so
    // checks see what was committed.
    int Arch(int pid) { return Scalar("SELECT arch FROM pac WHERE pid=" + QString::number(pid)).toInt(); }
    // Opens the groups manager from the card file and runs `work` inside it; it closes afterwards.
    void InManager(const std::function<void()>& work) {
        // The callback must be queued before ShowGroupsManager, which blocks in the dialog's modal
        // loop. reject() ends that loop so the call returns once the work is done.
        WhenModal([this, work] {
            work();
            arch().reject();
        });
        kart().ShowGroupsManager();
    }
    // Collects pname for every row in row order, so QStringList comparisons also check the list's
    // order.
    QStringList Names(RowSet& rows) {
        QStringList names;
        for (int i = 0; i < rows.Count(); ++i)
            names << rows.ValueAt(i, rows.ColumnIndex(QStringLiteral("pname"))).toString();
        return names;
    }
};

TEST_F(RecordWindowsTest, APatientGoesToANewGroupAndBackAndTheCardFileFollows) {
    kart().show();
    // Making patient 2 current in the card file is what the manager picks up as its left list's
    // current row.
    ASSERT_TRUE(kart().patients().Locate(QStringLiteral("pid"), 2));
    // The queued answer is consumed by the name prompt that AddGroupClick opens. With an empty
    // groups table the new group gets gid 3.
    prompts.AnswerText(QStringLiteral("Ортодонтія"));
    InManager([this] {
        // Opened on the card file's group and patient, the right list on the archive.
        EXPECT_EQ(arch().ui.leftGroup->currentText(), "Загальна");
        EXPECT_EQ(arch().ui.rightGroup->currentText(), "Архів");
        EXPECT_EQ(arch().leftRows().Int(QStringLiteral("pid")), 2);
        EXPECT_EQ(Names(arch().rightRows()), QStringList{"Лисенко Марта"});
        EXPECT_FALSE(arch().ui.renameGroup->isEnabled());  // a standard group
        EXPECT_FALSE(arch().ui.refresh->isVisible());     // not in network mode

        arch().AddGroupClick();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT gname FROM groups WHERE gid=3")).toString(), "Ортодонтія");
        ASSERT_EQ(arch().ui.rightGroup->count(), 4);
        EXPECT_EQ(kart().ui.groupSelector->count(), 4);  // the card file's selector is rebuilt

        // QComboBox emits activated only on user interaction, so the test emits it by hand after
        // setCurrentIndex to run the form's handler.
        arch().ui.rightGroup->setCurrentIndex(3);
        Q_EMIT arch().ui.rightGroup->activated(3);
        arch().leftRows().Locate(QStringLiteral("pid"), 2);
        EXPECT_TRUE(arch().ui.toRight->isEnabled());
        // Cleared so that only the notification caused by this move is compared.
        network->sent.clear();
        arch().MoveToRight();
        EXPECT_EQ(Arch(2), 3);
        EXPECT_EQ(Names(arch().rightRows()), QStringList{"Гнатюк Ірина"});
        EXPECT_EQ(arch().rightRows().Int(QStringLiteral("pid")), 2);  // the moved patient is current there
        // Without a login both doctors' patients are listed, so after pid 2 leaves, the next row,
        // pid 3, becomes current.
        EXPECT_EQ(arch().leftRows().Int(QStringLiteral("pid")), 3);   // and the next one here
        EXPECT_EQ(network->sent, QStringList{"cardrefresh"});
        EXPECT_TRUE(arch().SecondRefresh->isActive());
        SaveScreen(&arch(), QStringLiteral("groups-manager"));

        // A group with patients is not deleted, whoever their doctor.
        arch().ui.leftGroup->setCurrentIndex(3);
        Q_EMIT arch().ui.leftGroup->activated(3);
        arch().ui.rightGroup->setCurrentIndex(1);
        Q_EMIT arch().ui.rightGroup->activated(1);
        EXPECT_TRUE(arch().ui.deleteGroup->isEnabled());
        arch().DeleteGroupClick();
        EXPECT_EQ(prompts.Texts().last(),
                  "Групу \"Ортодонтія\" не можна видалити, оскільки до цієї групи належать пацієнти. Спочатку "
                  "перенесіть усіх пацієнтів до іншої групи, тоді спробуйте видалити групу ще раз.");

        // And back.
        arch().leftRows().Locate(QStringLiteral("pid"), 2);
        // Moving to the right list at index 1 sets arch to 0, which empties the new group.
        arch().MoveToRight();
        EXPECT_EQ(Arch(2), 0);
        EXPECT_TRUE(arch().leftRows().IsEmpty());
    });
    // Checked after the dialog has closed: the card file kept the added group and has its patient
    // list open again.
    EXPECT_EQ(kart().groups().size(), 4);
    EXPECT_TRUE(kart().patients().IsOpen());
}

// The groups manager never calls the card file: it announces its changes on the context's
// notifications, and the card file, connected to them, rebuilds its groups and rereads its list.
TEST_F(RecordWindowsTest, TheManagersChangesReachTheCardFileThroughNotifications) {
    // The spies count emissions on the shared notifications object, which is the only link between
    // the two forms.
    QSignalSpy groupsChanged(&ctx.notifications, &Notifications::groupsChanged);
    QSignalSpy listChanged(&ctx.notifications, &Notifications::patientListChanged);
    kart().show();
    // The row is written behind the card file's back after it has loaded, so it appears only once
    // the list is reread.
    AddPatientRow(5, QStringLiteral("Яковенко Ніна"), 1);  // as from another workstation
    ASSERT_FALSE(Names(kart().patients()).contains("Яковенко Ніна"));

    prompts.AnswerText(QStringLiteral("Ортодонтія"));
    InManager([this, &groupsChanged, &listChanged] {
        arch().AddGroupClick();
        EXPECT_EQ(groupsChanged.count(), 1);
        EXPECT_EQ(listChanged.count(), 0);
        EXPECT_EQ(kart().ui.groupSelector->count(), 4);
    });
    // patientListChanged fires only when the manager closes, not when a group is added.
    EXPECT_EQ(listChanged.count(), 1) << "on closing";
    EXPECT_TRUE(Names(kart().patients()).contains("Яковенко Ніна"));

    // The card file follows the signals whoever sends them.
    ctx.db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(9,\"Імпланти\")"));
    AddPatientRow(6, QStringLiteral("Юрченко Олесь"), 1);
    Q_EMIT ctx.notifications.groupsChanged();
    EXPECT_EQ(kart().ui.groupSelector->count(), 5);
    Q_EMIT ctx.notifications.patientListChanged();
    EXPECT_TRUE(Names(kart().patients()).contains("Юрченко Олесь"));
}

TEST_F(RecordWindowsTest, GroupNamesAreCheckedAndStandardGroupsKept) {
    // Two custom groups, rebuilt into the combos at indices 3 and 4 after the standard entries.
    ctx.db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(3,\"Діти\")"));
    ctx.db.Exec(QStringLiteral("INSERT INTO groups(gid,gname) VALUES(7,\"Імпланти\")"));
    kart().BuildGroups();
    kart().show();
    InManager([this] {
        // On the standard group both buttons refuse at once with a message and no input prompt,
        // which is why no answer is queued first.
        arch().RenameGroupClick();  // on "Загальна"
        arch().DeleteGroupClick();
        arch().ui.leftGroup->setCurrentIndex(3);
        Q_EMIT arch().ui.leftGroup->activated(3);
        // The duplicate check ignores case: a lower-case standard name and an upper-case existing
        // name are both refused. A name with quote marks is accepted and stored as typed.
        prompts.AnswerText(QStringLiteral("загальна"));
        arch().RenameGroupClick();
        prompts.AnswerText(QStringLiteral("ДІТИ"));
        arch().RenameGroupClick();
        prompts.AnswerText(QStringLiteral("Діти \"малі\""));
        arch().RenameGroupClick();
        arch().ui.leftGroup->setCurrentIndex(4);
        Q_EMIT arch().ui.leftGroup->activated(4);
        prompts.AnswerYes();
        arch().DeleteGroupClick();
        prompts.AnswerText(QStringLiteral("Нова"));
        arch().AddGroupClick();
    });
    // Input prompts are recorded as title and label joined by "|", and each refused rename adds a
    // second text after its prompt.
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Групу \"Загальна\" не можна змінювати, оскільки вона є стандартною групою.",
                           "Групу \"Загальна\" не можна видалити, оскільки вона є стандартною групою.",
                           "Зміниа назви групи|Введіть нову назву групи:", "Група з такою назвою вже існує!",
                           "Зміниа назви групи|Введіть нову назву групи:", "Група з такою назвою вже існує!",
                           "Зміниа назви групи|Введіть нову назву групи:", "Ви дійсно бажаєте видалити групу \"Імпланти\" ?",
                           "Нова група|Введіть назву нової групи:"}));
    const Rows groups = ctx.db.Query(QStringLiteral("SELECT gid, gname FROM groups ORDER BY gid"));
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Value(0, 1).toString(), "Діти \"малі\"");
    // Worked case: gids 3 and 7 exist, 7 is deleted, and the new group gets 4, one above the
    // remaining maximum of 3.
    EXPECT_EQ(groups.Value(1, 0).toInt(), 4);  // after 7 went, the largest is 3
}

TEST_F(RecordWindowsTest, ADoctorMovesAllOfHisOwnPatientsOnly) {
    // Logging in as doctor 1 limits the lists to that doctor's patients. ReloadPatientList brings
    // the card file in line before the manager opens.
    LogInAs(1);
    kart().show();
    kart().ReloadPatientList();
    InManager([this] {
        EXPECT_EQ(Names(arch().leftRows()), QStringList({"Бондар Олег", "Гнатюк Ірина"}));
        // With forAll checked, one move takes every listed patient, and the box is cleared
        // afterwards so the next move is single again.
        arch().ui.forAll->setChecked(true);
        arch().MoveToRight();
        EXPECT_FALSE(arch().ui.forAll->isChecked());
        EXPECT_TRUE(arch().leftRows().IsEmpty());
    });
    // Doctor 1's patients 1 and 2 moved to arch 1, doctor 2's patient 3 stayed at 0, and patient 4
    // was already at 1.
    EXPECT_EQ(QList<int>({Arch(1), Arch(2), Arch(3), Arch(4)}), QList<int>({1, 1, 0, 1}));

    // Without the server nothing moves.
    ctx.serverLinkDown = true;
    prompts.Clear();
    InManager([this] {
        arch().ui.leftGroup->setCurrentIndex(2);
        Q_EMIT arch().ui.leftGroup->activated(2);
        arch().ui.rightGroup->setCurrentIndex(1);
        Q_EMIT arch().ui.rightGroup->activated(1);
        arch().MoveToRight();
        arch().AddGroupClick();
    });
    EXPECT_EQ(prompts.Texts(), QStringList({kLinkDown, kLinkDown}));
    EXPECT_EQ(Arch(1), 1);
}

TEST_F(RecordWindowsTest, TheFullBackupWritesTheArchiveAndTellsTheUser) {
    // A 1000-byte file in the photo folder gives the archive its second entry.
    test::WriteFile(Path("photo/GDRN350.jpg"), QByteArray(1000, 'x'));
    kart().show();
    // The answer has no extension, and the archive is written as copy.bkf.
    prompts.AnswerText(Path("copy"));
    bool panelShown = false;
    InManager([&] {
        // The panel is up while the archive is written (the window keeps painting).
        QTimer::singleShot(0, &arch(), [&] {
            panelShown = arch().ui.progressPanel->isVisible();
            SaveScreen(&arch(), QStringLiteral("groups-backup"));
        });
        arch().FullBackupClick();
        EXPECT_FALSE(arch().ui.progressPanel->isVisible());
    });
    EXPECT_TRUE(panelShown);
    // The first text is the file prompt's title and the second is the completion message.
    EXPECT_EQ(prompts.Texts(), QStringList({"Зробити копію картотеки", "Створення резервної копії усіх даних системи завершено !"}));
    int error = 0;
    // The archive is opened read-only with libzip. zip_discard closes it without writing anything
    // back.
    zip_t* archive = zip_open(QFile::encodeName(Path("copy.bkf")).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(archive);
    EXPECT_EQ(zip_get_num_entries(archive, 0), 2);
    EXPECT_GE(zip_name_locate(archive, "data.base", 0), 0);
    EXPECT_GE(zip_name_locate(archive, "GDRN350.jpg", 0), 0);
    zip_discard(archive);

    prompts.Clear();
    // A path under a missing folder gives the error message and leaves no folder created.
    prompts.AnswerText(Path("no/such/folder/copy"));
    InManager([this] { arch().FullBackupClick(); });
    ASSERT_EQ(prompts.Texts().size(), 2);
    EXPECT_EQ(prompts.Texts()[1], "Виникла помилка при створенні резервної копії усіх даних системи !");
    EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

TEST_F(RecordWindowsTest, APlanIsDatedTodayAndKeepsItsPatient) {
    kart().show();
    ASSERT_TRUE(kart().patients().Locate(QStringLiteral("pid"), 1));
    TPlanForm& plan = *windows.plan;
    plan.show();
    // Patient 1 has no plans yet, so there is nothing current to save or delete.
    EXPECT_FALSE(plan.ui.deleteButton->isEnabled());
    EXPECT_FALSE(plan.ui.saveButton->isEnabled());
    plan.AddPlan();
    EXPECT_TRUE(plan.ui.saveButton->isEnabled());
    Type(plan.ui.text, QStringLiteral("Пломба 36, 37"));
    plan.ui.type->setEditText(QStringLiteral("Терапія"));
    // The card file moves on while the plan is typed: the plan is saved for its own patient first.
    kart().patients().Locate(QStringLiteral("pid"), 2);
    const Rows rows = ctx.db.Query(QStringLiteral("SELECT pid, dat, typ, ptext FROM [plan]"));
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.Value(0, 0).toInt(), 1);
    // dat holds a date number, which DateOfNumber turns back into today's date.
    EXPECT_EQ(DateOfNumber(rows.Value(0, 1).toDouble()), QDate::currentDate());
    EXPECT_EQ(rows.Value(0, 2).toString(), "Терапія");
    EXPECT_EQ(rows.Value(0, 3).toString(), "Пломба 36, 37");
    EXPECT_TRUE(plan.plans().IsEmpty());  // now the list of patient 2

    // The type is offered the next time, and deleting asks first.
    plan.close();
    kart().patients().Locate(QStringLiteral("pid"), 1);
    plan.show();
    // After one saved plan the type just used is offered first in the type combo.
    EXPECT_EQ(plan.ui.filter->count(), 2);
    EXPECT_EQ(plan.ui.type->findText(QStringLiteral("Терапія")), 0);
    plan.AddPlan();
    // Teeth picked on the jaws go in at the caret.
    Type(plan.ui.text, QStringLiteral("Коронка "));
    // Queued before the menu action, which opens the formula dialog modally.
    WhenModal([&] {
        windows.formulaD->ClickTooth(false, 5);  // the first column of the upper jaw: 8_| here
        windows.formulaD->Accept();
    });
    OpenContextMenu(plan.ui.text->viewport(), QPoint(5, 5),
                    [](QMenu* menu) { Choose(menu, QStringLiteral("Вставити зубну формулу")); });
    EXPECT_EQ(plan.ui.text->toPlainText(), "Коронка 8_|");
    EXPECT_EQ(plan.plans().Text(QStringLiteral("ptext")), "Коронка 8_|");
    // Worked case: "Коронка " is 8 characters, and inserting "8_|" (3 characters) leaves the caret
    // at 11. The plan row's text follows the editor.
    EXPECT_EQ(plan.ui.text->textCursor().position(), 11);
    SaveScreen(&plan, QStringLiteral("treatment-plan"));
    EXPECT_TRUE(plan.SavePlan());
    EXPECT_EQ(plan.plans().Count(), 2);
    // Filter entry 1 narrows the two plans to one.
    plan.FilterChosen(1);
    EXPECT_EQ(plan.plans().Count(), 1);
    // A No answer keeps the row. The question names the plan's date in dd.MM.yyyy form.
    prompts.AnswerNo();
    plan.DeletePlan();
    EXPECT_EQ(prompts.Texts().last(),
              "Ви дійсно бажаєте видалити план на " + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + " ?");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM [plan]")).toInt(), 2);
    prompts.AnswerYes();
    plan.DeletePlan();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM [plan]")).toInt(), 1);
    plan.close();
}

TEST_F(RecordWindowsTest, FirmsAndColleaguesAreRecordedApart) {
    TDovForm& dov = *windows.dov;
    // This callback serves the first Open call below: Open(true) shows firms and Open(false)
    // colleagues.
    WhenModal([&] {
        EXPECT_EQ(dov.windowTitle(), "Довідник: Фірми");
        EXPECT_EQ(dov.ui.nameLabel->text(), "Назва");
        dov.AddEntry();
        EXPECT_TRUE(dov.ui.saveButton->isEnabled());
        EXPECT_FALSE(dov.ui.deleteButton->isEnabled());
        Type(dov.ui.name, QStringLiteral("Дентал-Лаб"));
        Type(dov.ui.telmob, QStringLiteral("+380 67 123 45 67"));
        Type(dov.ui.info, QStringLiteral("Зуботехнічна лабораторія"));
        EXPECT_TRUE(dov.SaveEntry());
        EXPECT_TRUE(dov.ui.deleteButton->isEnabled());
        SaveScreen(&dov, QStringLiteral("reference-book"));
        // An entry left without a name is dropped on closing, which the two-row count below
        // confirms.
        dov.AddEntry();  // closed without a name: no empty row
        dov.reject();
    });
    dov.Open(true);
    WhenModal([&] {
        EXPECT_EQ(dov.windowTitle(), "Довідник: Колеги");
        EXPECT_EQ(dov.ui.nameLabel->text(), "П.І.Б.");
        // The firm just saved is not shown, so the lists are split by the firma column.
        EXPECT_TRUE(dov.entries().IsEmpty());
        dov.AddEntry();
        Type(dov.ui.name, QStringLiteral("Бойко Іван"));
        dov.reject();  // a named entry is kept on closing
    });
    dov.Open(false);
    // Ordered by name, so the colleague (firma 0) comes before the firm (firma 1).
    const Rows rows = ctx.db.Query(QStringLiteral("SELECT name, firma, telmob FROM dov ORDER BY name"));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Value(0, 0).toString(), "Бойко Іван");
    EXPECT_EQ(rows.Value(0, 1).toInt(), 0);
    EXPECT_EQ(rows.Value(1, 0).toString(), "Дентал-Лаб");
    EXPECT_EQ(rows.Value(1, 1).toInt(), 1);
    EXPECT_EQ(rows.Value(1, 2).toString(), "+380 67 123 45 67");
}

TEST_F(RecordWindowsTest, TheNoteTakesFiftyCharactersAndTheButtonShowsIt) {
    kart().show();
    ASSERT_TRUE(kart().patients().Locate(QStringLiteral("pid"), 1));
    // The notes button's icon is rendered at 16 pixels so icons can be compared as images.
    auto glyph = [this] { return kart().ui.card->ui.notesButton->icon().pixmap(16).toImage(); };
    const QImage empty = glyph();
    Tnotesform& notes = *windows.notes;
    kart().ui.card->ui.notesButton->click();
    ASSERT_TRUE(notes.isVisible());
    // Worked case: the prefix is 21 characters, plus 40 makes 61, and the editor keeps only 50.
    Type(notes.ui.note, QStringLiteral("Алергія на лідокаїн; ") + QString(40, u'x'));
    EXPECT_EQ(notes.ui.note->toPlainText().size(), 50);
    // Opening the note takes the card's lock, named p1 for patient 1.
    EXPECT_EQ(network->taken, QStringList{"p1"});  // the card is locked while the note is edited
    SaveScreen(&notes, QStringLiteral("patient-notes"));
    notes.Save();
    EXPECT_FALSE(notes.isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT notes FROM pac WHERE pid=1")).toString().size(), 50);
    EXPECT_NE(glyph(), empty);

    // Emptied, the button goes back to the empty glyph.
    kart().ui.card->ui.notesButton->click();
    // Selecting all and pressing Delete empties the note, which is saved as an empty string.
    notes.ui.note->selectAll();
    QTest::keyClick(notes.ui.note, Qt::Key_Delete);
    notes.Save();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT notes FROM pac WHERE pid=1")).toString(), "");
    EXPECT_EQ(glyph(), empty);

    // Locked elsewhere: typing does nothing.
    network->lockedElsewhere.insert(QStringLiteral("p1"));
    kart().ui.card->ui.notesButton->click();
    Type(notes.ui.note, QStringLiteral("abc"));
    EXPECT_EQ(notes.ui.note->toPlainText(), "");
    notes.Cancel();
}

}  // namespace
}  // namespace orvex
