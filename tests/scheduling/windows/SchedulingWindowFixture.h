#pragma once

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "core/Fmt.h"
#include "core/Lang.h"
#include "core/Network.h"
#include "core/PracticeSettings.h"
#include "app/TMainForm.h"
#include "core/db/DateNumber.h"
#include "scheduling/DayGridPanel.h"
#include "support/WindowTest.h"
#include "users/Accounts.h"
#include "users/TLoginForm.h"

namespace orvex::test {

// Records the notifications sent; the appointment refresh is carried out here too, as a
// stand-alone workstation does.
class SentNotifications : public Network {
public:
    void SendNotification(const QString& word) override {
        sent << word;
        if (word == kAppointmentRefresh && dispatch) dispatch(word);
    }
    bool CheckLock(const QString&) override { return false; }
    void TakeLock(const QString&) override {}
    void ReleaseLock(const QString&) override {}
    void StartNetwork() override {}
    void StopNetwork() override {}
    int ConnectedClients() const override { return 0; }
    QStringList sent;
};

// Every window on a fresh program folder with two chairs and two doctors: uid 1 "Шевченко Тарас"
// (his own patients only) and uid 2 "Коваленко Олена" (all doctors), and their patients:
//   1 Іваненко Іван (doctor 1), 2 Петренко Ольга (doctor 2), 3 Сидоренко Марія (doctor 1, archive),
//   4 Бондар Ігор (doctor 2), 5 Мельник Оксана (doctor 1).
class SchedulingWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        OpenDatabase();
        auto recording = std::make_unique<SentNotifications>();
        network = recording.get();
        ctx.network = std::move(recording);
        Rights own;
        own.vedit = true;
        Rights all;
        all.allreg = true;
        ASSERT_EQ(AddUser(QStringLiteral("Шевченко Тарас"), own), 1);
        ASSERT_EQ(AddUser(QStringLiteral("Коваленко Олена"), all), 2);
        const struct {
            int pid;
            const char* name;
            int uid, arch;
        } patients[] = {{1, "Іваненко Іван", 1, 0},
                        {2, "Петренко Ольга", 2, 0},
                        {3, "Сидоренко Марія", 1, 1},
                        {4, "Бондар Ігор", 2, 0},
                        {5, "Мельник Оксана", 1, 0}};
        for (const auto& p : patients)
            ctx.db.Exec(
                QStringLiteral("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(%1,%2,%3,#4/2/2007#,%4)")
                    .arg(p.pid)
                    .arg(SqlText(QString::fromUtf8(p.name)))
                    .arg(p.uid)
                    .arg(p.arch));
        ctx.db.Exec(QStringLiteral("UPDATE opt SET cn=100"));
        PracticeSettings settings = PracticeSettings::Read();
        settings.maxWorkPlaces = 2;
        settings.Write();
        CreateWindows(ctx);
        windows.login->Rebuild();
    }

    void LogInAs(int uid) {
        const LoginList& list = ctx.logins;
        ASSERT_TRUE(orvex::LogIn(ctx.db, list, list.PositionOf(uid), QString(), Lang(QStringLiteral("Admin")),
                                 ctx.user));
    }

    // The main window on a day.
    DayGridPanel* ShowDay(const QDate& day) {
        TMainForm* main = windows.main.get();
        main->resize(1024, 768);
        main->show();
        main->ui.calendar->setSelectedDate(day);
        main->ReloadDayGrid();
        return main->ui.dayPanel;
    }

    qint64 Appoint(int pid, int doctor, const QDate& day, const QTime& time) {
        ctx.db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(%1,1,%2,%3,%4,%5)")
                        .arg(pid)
                        .arg(doctor)
                        .arg(SqlDate(day), SqlDate(day), SqlTime(time)));
        return ctx.db.LastInsertId();
    }

    int Count(const QString& sql) { return ctx.db.Query(sql).Count(); }

    // The grid row whose time cell reads `time` (the first of a block).
    static int RowOfTime(DayGridPanel* panel, const QString& time) {
        for (int r = 0; r < panel->ui.grid->rowCount(); ++r)
            if (panel->ui.grid->item(r, 1)->data(Qt::UserRole + 1).toString() == time) return r;
        return -1;
    }
    static int RowOfPatient(DayGridPanel* panel, const QString& name) {
        for (int r = 0; r < panel->ui.grid->rowCount(); ++r)
            if (panel->ui.grid->item(r, 0)->text() == name) return r;
        return -1;
    }

    SentNotifications* network = nullptr;
};

}  // namespace orvex::test
