/*
 * Tests the users window, where users are added, deleted and renamed and given rights, a room, a
 * birth date and a password. SetUp takes the form from the created windows. Select moves the
 * form's row set to a user by name, while User and UserCount read the users table directly, so
 * each check sees what was actually stored. Changes reach the table on PostChanges or when the
 * window is accepted; the password is the exception and is saved by its dialog at once.
 * loginListStale reports a change that the login list does not show yet.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/RowSet.h"
#include "support/WindowTest.h"
#include "users/Digest.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

class UsersTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateAll();
        form = windows.userCfg.get();
    }

    // The name goes through SqlText, so it enters the query as a quoted text literal.
    Rows User(const QString& name) {
        return ctx.db.Query("SELECT * FROM users WHERE uname=" + SqlText(name));
    }
    void Select(const QString& name) {
        // This fails the test at once when no row has that name, so later checks never run on the
        // wrong user.
        ASSERT_TRUE(form->rows().Locate(QStringLiteral("uname"), name)) << name.toStdString();
    }
    int UserCount() { return ctx.db.Query(QStringLiteral("SELECT uid FROM users")).Count(); }

    TUserCfgForm* form = nullptr;
};

TEST_F(UsersTest, AddsAUserWithTheDefaultRightsAndRefusesAnyCaseOfATakenName) {
    form->show();
    // With no user in the list, the buttons that need one are disabled.
    EXPECT_FALSE(form->deleteButton->isEnabled());
    EXPECT_FALSE(form->passwordButton->isEnabled());

    prompts.AnswerText(QStringLiteral("Іваненко"));
    form->AddUser();
    EXPECT_TRUE(form->deleteButton->isEnabled());
    EXPECT_TRUE(form->passwordButton->isEnabled());
    EXPECT_TRUE(form->loginListStale());
    // Only now does the new row reach the table.
    form->PostChanges();

    const Rows row = User(QStringLiteral("Іваненко"));
    ASSERT_EQ(row.Count(), 1);
    const QString stored = row.Value(0, QStringLiteral("upass")).toString();
    // A new user has no password, and it is stored as an argon2id digest of the empty text.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")) && PasswordMatches(QString(), stored))
        << stored.toStdString();
    // No room, and pvis alone among the rights: the defaults for a user added here.
    EXPECT_TRUE(row.Value(0, QStringLiteral("rid")).isNull());
    EXPECT_EQ(row.Value(0, QStringLiteral("pvis")).toInt(), 1);
    for (const char* right : {"allreg", "ctrlviz", "rep", "medit", "vedit"})
        EXPECT_EQ(row.Value(0, QString::fromLatin1(right)).toInt(), 0) << right;

    // Names are compared without regard to case, so each of these, differing from the stored name
    // only in case, is refused.
    for (const char* taken : {"іваненко", "ІВАНЕНКО", "Іваненко", "іВАНЕНКО"}) {
        prompts.AnswerText(QString::fromUtf8(taken));
        form->AddUser();
    }
    form->PostChanges();
    EXPECT_EQ(UserCount(), 1);
    // There are five input prompts: the first name and the four refused ones; no other prompt
    // appears.
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Input).size(), 5);
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Input).first(), "Новий користувач|Ім`я користувача:");
    EXPECT_EQ(prompts.Texts().size(), 5) << "a taken name is refused without a word";
}

TEST_F(UsersTest, DeletesOnlyAfterTheQuestionAndNeverAUserWhoOwnsPatients) {
    const int owner = AddUser(QStringLiteral("Петренко"), {});
    AddUser(QStringLiteral("Іваненко"), {});
    // Петренко owns patient 5, and that is what blocks his deletion.
    ctx.db.Exec("INSERT INTO pac(pid,pname,uid) VALUES(5,\"Коваль\"," + QString::number(owner) + u')');
    form->show();

    Select(QStringLiteral("Петренко"));
    prompts.AnswerYes();
    form->DeleteUser();
    // The question comes first; after the yes, the owned patient is found, the refusal explains
    // how to hand the patients over, and nothing is deleted.
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Ви дійсно бажаєте видалити користувача Петренко ?",
                           "У користувача є пацієнти ! Спочатку передайте усіх пацієнтів іншому лікарю. "
                           "Для цього, увійдіть до системи як адміністратор, клацніть правою кл. миші на "
                           "список пацієнтів та виберіть \"Передати УСІХ пацієнтів лікарю\"."}));
    EXPECT_EQ(UserCount(), 2);

    Select(QStringLiteral("Іваненко"));
    prompts.AnswerNo();
    // Answering no deletes nothing and leaves the login list as it was.
    form->DeleteUser();
    EXPECT_EQ(UserCount(), 2);
    EXPECT_FALSE(form->loginListStale());

    prompts.AnswerYes();
    form->DeleteUser();
    EXPECT_EQ(UserCount(), 1);
    EXPECT_TRUE(User(QStringLiteral("Іваненко")).Count() == 0);
    // A deletion marks the login list stale until it is rebuilt.
    EXPECT_TRUE(form->loginListStale());

    // Without patients the last user goes too, and the buttons that need a user are disabled.
    ctx.db.Exec(QStringLiteral("DELETE FROM pac"));
    prompts.AnswerYes();
    // There is no Select here: after Іваненко's deletion the current row is Петренко, the last
    // user.
    form->DeleteUser();
    EXPECT_EQ(UserCount(), 0);
    // With the list empty, the buttons are disabled again.
    EXPECT_FALSE(form->deleteButton->isEnabled());
    EXPECT_FALSE(form->passwordButton->isEnabled());
}

TEST_F(UsersTest, ChangesAPasswordThroughThePasswordDialog) {
    // Each case gives the password stored first, what is typed into the three fields, the warning
    // expected and the password that must match afterward.
    struct Case {
        const char* stored;  // the user's password before
        const char* old;
        const char* fresh;
        const char* confirm;
        const char* warning;  // empty: none
        const char* after;    // the password that must then match
    };
    const QString wrongPass = Lang(QStringLiteral("Msg.WrongPass"));
    // An empty stored password needs no old one; a wrong old password, or a confirmation that
    // differs from the new one, is refused and the old password stays.
    const Case cases[] = {
        {"", "", "новий", "новий", "", "новий"},  // no old password to give
        {"старий", "старий", "новий", "новий", "", "новий"},
        {"старий", "інший", "новий", "новий", "WRONG", "старий"},
        {"старий", "старий", "новий", "новій", "Ви неправельно ввели підтвердження нового паролю !",
         "старий"},
    };
    for (const Case& c : cases) {
        // The trace names the typed values, so a failure shows which case it came from.
        SCOPED_TRACE(c.old + std::string(" ") + c.fresh + " " + c.confirm);
        // Users are deleted and Петренко is added again each time, so every case starts from its
        // own stored password.
        ctx.db.Exec(QStringLiteral("DELETE FROM users"));
        AddUser(QStringLiteral("Петренко"), {}, QString::fromUtf8(c.stored));
        form->show();
        prompts.Clear();

        bool oldEnabled = false;
        bool noteShown = false;
        WhenModal([&] {
            TPassForm* pass = windows.pass.get();
            oldEnabled = pass->ui.oldPassword->isEnabled();
            // notNeeded is the note shown in place of the old-password question.
            noteShown = pass->ui.notNeeded->isVisible();
            EXPECT_TRUE(pass->ui.newPassword->text().isEmpty() && pass->ui.confirmPassword->text().isEmpty());
            pass->ui.oldPassword->setText(QString::fromUtf8(c.old));
            pass->ui.newPassword->setText(QString::fromUtf8(c.fresh));
            pass->ui.confirmPassword->setText(QString::fromUtf8(c.confirm));
            pass->Confirm();
        });
        form->ChangePassword();

        // The old password is asked for only when one is stored.
        const bool askOld = *c.stored != 0;
        EXPECT_EQ(oldEnabled, askOld);
        EXPECT_EQ(noteShown, !askOld);
        // A case whose warning reads WRONG expects the Lang text of Msg.WrongPass, and an empty
        // one expects no prompt at all.
        const QString warning =
            QString::fromUtf8(c.warning) == u"WRONG" ? wrongPass : QString::fromUtf8(c.warning);
        EXPECT_EQ(prompts.Texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // Saved at once, not at the window's close.
        EXPECT_TRUE(
            PasswordMatches(QString::fromUtf8(c.after),
                            User(QStringLiteral("Петренко")).Value(0, QStringLiteral("upass")).toString()));
        // The window is rejected at the end of each case, so nothing more is posted from it.
        form->reject();
    }
}

TEST_F(UsersTest, RenamesAndSavesRightsAndRoomsAndRebuildsTheLoginListOnClose) {
    AddUser(QStringLiteral("Петренко"), {});
    const int other = AddUser(QStringLiteral("Іваненко"), {});
    // Іваненко is put in room 2 directly in the table, and the login list is rebuilt after that
    // change.
    ctx.db.Exec("UPDATE users SET rid=2 WHERE uid=" + QString::number(other));
    windows.login->Rebuild();
    form->show();

    // There are three entries: "Усі кабінети" first, then the rooms.
    EXPECT_EQ(form->room->count(), 3);
    EXPECT_EQ(form->room->itemText(0), "Усі кабінети");
    // The selector follows the selected user: the room, "Усі кабінети" for none, nothing for a lost room.
    Select(QStringLiteral("Іваненко"));
    EXPECT_EQ(form->room->currentText(), "Кабінет № 2");
    Select(QStringLiteral("Петренко"));
    EXPECT_EQ(form->room->currentIndex(), 0);

    // Rights and room of Петренко.
    QCheckBox* boxes[] = {form->allreg, form->ctrlviz, form->rep, form->medit, form->vedit, form->pvis};
    // Every box is flipped from its state for Петренко, and all six are then expected stored as 1.
    for (QCheckBox* box : boxes) box->setChecked(!box->isChecked());
    form->room->setCurrentIndex(1);
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so the signal is emitted
    // by hand as a pick would emit it.
    Q_EMIT form->room->activated(1);
    form->PostChanges();
    Rows row = User(QStringLiteral("Петренко"));
    // Entry 1 stores room 1.
    EXPECT_EQ(row.Value(0, QStringLiteral("rid")).toInt(), 1);
    for (const char* right : {"allreg", "ctrlviz", "rep", "medit", "vedit", "pvis"})
        EXPECT_EQ(row.Value(0, QString::fromLatin1(right)).toInt(), 1) << right;

    form->room->setCurrentIndex(0);
    Q_EMIT form->room->activated(0);
    form->PostChanges();
    // Entry 0, "Усі кабінети", stores no room.
    EXPECT_TRUE(User(QStringLiteral("Петренко")).Value(0, QStringLiteral("rid")).isNull());

    ctx.db.Exec("UPDATE users SET rid=77 WHERE uid=" + QString::number(other));
    // The room is changed behind the form's back, so its rows are requeried before being read.
    form->rows().Requery();
    Select(QStringLiteral("Іваненко"));
    // Room 77 has no entry, so the selector shows none.
    EXPECT_EQ(form->room->currentIndex(), -1);

    // Rename Петренко; the name typed in the open editor is kept when the window is closed.
    Select(QStringLiteral("Петренко"));
    form->Rename();
    auto* editor = qobject_cast<QLineEdit*>(form->list->indexWidget(form->list->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Петренко-Коваль"));
    // After accept, the login list holds the new name, with the users ordered by name after the
    // administrator.
    form->accept();

    EXPECT_EQ(User(QStringLiteral("Петренко-Коваль")).Count(), 1);
    EXPECT_EQ(ctx.logins.Names(), QStringList({"Адміністратор", "Іваненко", "Петренко-Коваль"}));
}

// Finds the push button showing this text in the window; if there is none, the test is marked
// failed and nullptr is returned.
QPushButton* Button(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// "Перейменувати" opens the name's editor on the name; a name another user has, in any letters, or
// no name is refused without a word, as "Додати користувача" refuses it, and the user keeps his name.
TEST_F(UsersTest, RenamingStartsFromTheNameAndRefusesAnotherUsersName) {
    AddUser(QStringLiteral("Петренко Іван"), {});
    AddUser(QStringLiteral("Іваненко"), {});
    form->show();
    Select(QStringLiteral("Іваненко"));
    // Clicks "Перейменувати", keeps the text the editor opened with, types over it, saves with
    // "Зберегти зміни" and returns the kept text.
    const auto rename = [this](const QString& typed) {
        QTest::mouseClick(Button(form, QStringLiteral("Перейменувати")), Qt::LeftButton);
        auto* editor = qobject_cast<QLineEdit*>(form->list->indexWidget(form->list->currentIndex()));
        EXPECT_TRUE(editor);
        // Without an editor nothing can be typed, so an empty text is returned and the comparison
        // that follows fails.
        if (!editor) return QString();
        const QString shown = editor->text();
        editor->selectAll();
        Type(editor, typed);
        QTest::mouseClick(Button(form, QStringLiteral("Зберегти зміни")), Qt::LeftButton);
        return shown;
    };
    const struct {
        const char* typed;
        const char* stored;
    } renames[] = {
        {"петренко іван", "Іваненко"},  // another user's name
        {"ПЕТРЕНКО ІВАН", "Іваненко"},
        {"   ", "Іваненко"},       // no name
        {"ІВАНЕНКО", "ІВАНЕНКО"},  // the own name in other letters
        {"Іваненко-Коваль", "Іваненко-Коваль"},
    };
    // before holds the name the next editor should open on: an accepted rename changes it, and a
    // refusal leaves it.
    QString before = QStringLiteral("Іваненко");
    for (const auto& r : renames) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(rename(QString::fromUtf8(r.typed)), before) << "the editor opens on the name";
        const QString stored = QString::fromUtf8(r.stored);
        // After each attempt exactly one user has the expected name, the list shows it, and there
        // are still two users.
        EXPECT_EQ(User(stored).Count(), 1);
        EXPECT_EQ(form->list->currentIndex().data().toString(), stored);
        EXPECT_EQ(UserCount(), 2);
        before = stored;
    }
    // No case prompted anything.
    EXPECT_TRUE(prompts.Texts().isEmpty());
    EXPECT_EQ(User(QStringLiteral("Петренко Іван")).Count(), 1);
}

// The birth date: empty shows nothing and stores NULL, its calendar opens on today, and Delete
// empties it again. The room, kept with the user, is not shown.
TEST_F(UsersTest, TheBirthDateMayBeEmptyAndTheRoomIsNotShown) {
    AddUser(QStringLiteral("Петренко"), {});
    form->show();
    Select(QStringLiteral("Петренко"));
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Кімната"))) {
            // Only a label whose text starts with "Кімната" is checked.
            EXPECT_FALSE(label->isVisible());
        }
    }
    EXPECT_FALSE(form->room->isVisible());
    SaveScreen(form, QStringLiteral("users-window"));

    DateField* birth = form->birth;
    EXPECT_TRUE(birth->text().trimmed().isEmpty());
    // The click lands 6 pixels from the right edge, half way down, where the field opens its
    // calendar.
    QTest::mouseClick(birth, Qt::LeftButton, {}, QPoint(birth->width() - 6, birth->height() / 2));
    QCalendarWidget* calendar = birth->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    // With no date set, the calendar opens on the current month.
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
    // Closing the calendar's window without a pick leaves the row unedited.
    calendar->window()->close();
    EXPECT_EQ(form->rows().state(), RowSet::State::Browse) << "looking stores nothing";

    birth->setFocus();
    // The field takes focus first, so the Delete key later reaches it.
    birth->SetValue(QDate(1980, 5, 17));  // as a day picked in the calendar
    form->PostChanges();
    // The birth date is stored as the DateNumber of the day.
    EXPECT_EQ(User(QStringLiteral("Петренко")).Value(0, QStringLiteral("birth")).toDouble(),
              DateNumber(QDate(1980, 5, 17)));
    // Delete in the focused field empties the date, and the next post stores NULL.
    QTest::keyClick(birth, Qt::Key_Delete);
    form->PostChanges();
    EXPECT_TRUE(User(QStringLiteral("Петренко")).Value(0, QStringLiteral("birth")).isNull());
}

}  // namespace
}  // namespace orvex
