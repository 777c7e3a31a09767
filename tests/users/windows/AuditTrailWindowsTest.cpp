#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "CardFileFixture.h"
#include "core/Fmt.h"
#include "core/db/Audit.h"
#include "core/db/RowSet.h"
#include "finance/MoneyEdit.h"
#include "finance/TAccountForm.h"
#include "finance/TPayForm.h"
#include "patients/CardPage.h"
#include "patients/TKartForm.h"
#include "patients/VisitPage.h"
#include "scheduling/TWeekForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {
namespace {

const QDate kTuesday(2026, 3, 10);

// Бойко Марія (5) of doctor Шевченко Тарас, with a complaint on her card, a visit of 250,00 with a
// report item, and an appointment on Tuesday at 10:00; the doctor is logged in.
class AuditTrailWindowsTest : public test::CardFileTest {
protected:
    void SetUp() override {
        CardFileTest::SetUp();
        AddPatientRow(5, QStringLiteral("Бойко Марія"), 1);
        ctx.db.Exec(QStringLiteral("UPDATE pac SET skargy=\"Біль\" WHERE pid=5"));
        ctx.db.Exec(QStringLiteral("INSERT INTO vidv(pid,vdate,perv,likuv,sum) VALUES(5,#3/2/2026#,True,\"Огляд\",250)"));
        ctx.db.Exec(QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(1,51,2)"));
        ctx.db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(5,1,1,%1,%1,%2)")
                        .arg(SqlDate(kTuesday), SqlTime(QTime(10, 0))));
        LogInAs(1);
        kart().show();
    }
    TKartForm& kart() { return *windows.kart; }
    VisitPage& visit() { return *kart().ui.visits; }
    qint64 Last() { return Scalar(QStringLiteral("SELECT COALESCE(max(aid),0) FROM audit")).toLongLong(); }

    // The rows written since `after`, oldest first: "table key pid action user | field:before>after …".
    QStringList Since(qint64 after) {
        QStringList rows;
        for (const AuditEntry& e : AuditEntries(ctx.db, {})) {
            if (e.id <= after) continue;
            QStringList fields;
            for (const AuditField& f : e.fields) fields << f.name + u':' + f.before + u'>' + f.after;
            rows.prepend(e.table + u' ' + QString::number(e.key) + u' ' + QString::number(e.pid) + u' ' +
                         e.action + u' ' + e.userName + " | " + fields.join(u' '));
            EXPECT_EQ(e.workstation, QSysInfo::machineHostName());
            if (e.pid == 5) {
                EXPECT_EQ(e.patientName, "Бойко Марія");
            }
        }
        return rows;
    }

    // Puts the caret at the end of a field and types there, as a user adding to a text does.
    static void Append(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        Type(field, text);
    }
    static void Retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        Type(field, text);
    }
    // A letter typed and taken back: the field holds what it held.
    static void TypeAndErase(QWidget* field) {
        Append(field, QStringLiteral("ж"));
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    QLineEdit* CardField(int line) { return qobject_cast<QLineEdit*>(kart().ui.card->ui.cardFields[line]); }
    void Save() {
        ASSERT_TRUE(kart().ui.saveButton->isEnabled());
        QTest::mouseClick(kart().ui.saveButton, Qt::LeftButton);
    }

    // The week schedule's cell menu item on the cell labelled `row` in day column `column`.
    void ChooseInWeek(const QString& row, int column, const QString& item) {
        TWeekForm* week = windows.week.get();
        ASSERT_GE(week->RowOf(row), 0) << row.toStdString();
        week->SelectCell(week->RowOf(row), column);
        std::unique_ptr<QMenu> menu(week->BuildCellMenu());
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item || (item.endsWith(u':') && a->text().startsWith(item))) chosen = a;
        ASSERT_TRUE(chosen && chosen->isEnabled()) << item.toStdString();
        chosen->trigger();
    }
};

// Each thing a user does in the windows leaves exactly these rows, under his name: the table, key,
// patient and action, and each changed field's value before and after as the journal shows it. A
// save that changes nothing leaves none.
TEST_F(AuditTrailWindowsTest, EachActionInTheWindowsLeavesItsRows) {
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList rows;
    } cases[] = {
        {"the card's complaint retyped and a diagnosis typed, Зберегти",
         [&] {
             kart().ui.pages->setCurrentIndex(0);
             Retype(CardField(0), QStringLiteral("Гострий біль"));
             Append(CardField(1), QStringLiteral("Пульпіт 36"));
             Save();
         },
         {"pac 5 5 змінено Шевченко Тарас | skargy:Біль>Гострий біль diagnoz:>Пульпіт 36"}},
        {"the card's complaint: a letter typed and erased, Зберегти",
         [&] {
             TypeAndErase(CardField(0));
             Save();
         },
         {}},
        // The field had nothing and now holds "": the same empty field to every reader.
        {"an empty card field: a letter typed and erased, Зберегти",
         [&] {
             TypeAndErase(CardField(2));
             Save();
         },
         {}},
        // A second line, quotes and a backslash: the journal reads back what was typed.
        {"the visit's treatment added to and its price changed, Зберегти",
         [&] {
             kart().ui.pages->setCurrentIndex(1);
             Append(visit().ui.likuv, QStringLiteral(" і пломба"));
             QTest::keyClick(visit().ui.likuv, Qt::Key_Return);
             Type(visit().ui.likuv, QStringLiteral("\"Filtek\" A2\\B1"));
             visit().ui.price->setFocus();
             visit().ui.price->selectAll();
             Type(visit().ui.price, QStringLiteral("300"));
             Save();
         },
         {"vidv 1 5 змінено Шевченко Тарас | likuv:Огляд>Огляд і пломба\n\"Filtek\" A2\\B1 sum:250,00>300,00"}},
        {"the visit's treatment: a letter typed and erased, Зберегти",
         [&] {
             TypeAndErase(visit().ui.likuv);
             Save();
         },
         {}},
        {"a payment taken in the payment dialog, with a discount",
         [&] {
             windows.account->show();
             bool shown = false;
             WhenModal([&] {
                 auto* pay = qobject_cast<TPayForm*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(pay);
                 shown = true;
                 pay->ui.discount->setFocus();
                 pay->ui.discount->selectAll();
                 Type(pay->ui.discount, QStringLiteral("50"));
                 pay->ui.day->setDate(QDate(2026, 3, 2));
                 pay->Accept();
             });
             windows.account->Pay();
             EXPECT_TRUE(shown);
         },
         {"payments 1 5 додано Шевченко Тарас | payid:>1 pid:>5 pcnt:>250,00 znyzhka:>50,00 pdat:>02.03.2026"}},
        {"the payment deleted in the account window",
         [&] {
             windows.account->ui.payments->selectRow(0);
             prompts.AnswerYes();
             windows.account->DeletePayment();
             EXPECT_EQ(prompts.Texts().last(), "Видалити платіж у розмірі 250,00 грн. за 02.03.2026");
             windows.account->close();
         },
         {"payments 1 5 видалено Шевченко Тарас | payid:1> pid:5> pcnt:250,00> znyzhka:50,00> pdat:02.03.2026>"}},
        // The report items go first, while their visit still tells whose they are.
        {"the visit deleted on the visit page",
         [&] {
             kart().ui.pages->setCurrentIndex(1);
             prompts.AnswerYes();
             visit().DeleteVisit();
             EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM vidv")).toInt(), 0);
         },
         {"zvit 1 5 видалено Шевченко Тарас | zid:1> vid:1> fid:51> cnt:2>",
          "vidv 1 5 видалено Шевченко Тарас | vid:1> pid:5> vdate:02.03.2026> perv:так> "
          "likuv:Огляд і пломба\n\"Filtek\" A2\\B1> sum:300,00>"}},
        // A move books the new time first and then removes the old appointment, so that a refused
        // booking loses nothing: the old date and time are in the removal's row, the new in the
        // booking's.
        {"the appointment moved in the week schedule from Tuesday 10:00 to Wednesday 15:30",
         [&] {
             TWeekForm* week = windows.week.get();
             week->resize(1024, 700);
             week->OpenForBooking(QString(), kTuesday);
             week->LeaveMode();
             ChooseInWeek(QStringLiteral("10:00"), 1, QStringLiteral("Переназначити пацієнта"));
             ASSERT_TRUE(week->IsModeActive());
             ChooseInWeek(QStringLiteral("15:XX"), 2, QStringLiteral("Назначити пацієнта:"));
             week->ui.booking->ui.minute->setText(QStringLiteral("30"));
             QTest::keyClick(week->ui.booking->ui.minute, Qt::Key_Return);
             EXPECT_FALSE(week->IsModeActive());
             week->close();
         },
         {"napr 2 5 додано Шевченко Тарас | nid:>2 npid:>5 nuid:>1 ndid:>1 regdat:>" + today +
              " ond:>11.03.2026 ont:>15:30:00",
          "napr 1 5 видалено Шевченко Тарас | nid:1> npid:5> nuid:1> ndid:1> regdat:10.03.2026> "
          "ond:10.03.2026> ont:10:00:00>"}},
        // Rights are in AuditWindowTest; a password says only that it changed, never its digest.
        {"the doctor's password changed in the users window by the administrator",
         [&] {
             LogInAs(-1);
             TUserCfgForm* users = windows.userCfg.get();
             users->show();
             ASSERT_TRUE(users->rows().Locate(QStringLiteral("uid"), 1));
             WhenModal([&] {
                 TPassForm* pass = windows.pass.get();
                 pass->ui.newPassword->setText(QStringLiteral("таємниця"));
                 pass->ui.confirmPassword->setText(QStringLiteral("таємниця"));
                 pass->Confirm();
             });
             users->ChangePassword();
             users->reject();
         },
         {"users 1 0 змінено Адміністратор | upass:>змінено"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = Last();
        c.act();
        EXPECT_EQ(Since(before), c.rows);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM audit WHERE achanges LIKE '%argon2%'")).toInt(), 0);
    EXPECT_EQ(FirstBrokenAuditRow(ctx.db), 0);
}

}  // namespace
}  // namespace orvex
