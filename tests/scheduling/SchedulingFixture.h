#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "support/EngineFolder.h"

namespace orvex::test {

// A fresh database with two doctors and a few patients, for the scheduling statements.
//   doctors: 1 Коваленко Олег, 2 Бондар Ірина
//   patients: 1 Іваненко Іван (doctor 1), 2 Петренко Ольга (doctor 2), 3 Сидоренко Марія (doctor 1,
//             archive), 4 Дем`ян Ігор (doctor 2, group 3)
class SchedulingTest : public test::EngineFolderTest {
protected:
    void SetUp() override {
        EngineFolderTest::SetUp();
        if (!Ready()) return;
        Seed({
            "INSERT INTO users(uid,uname,upass,rid) VALUES(1,\"Коваленко Олег\",\"\",1)",
            "INSERT INTO users(uid,uname,upass,rid) VALUES(2,\"Бондар Ірина\",\"\",1)",
            "INSERT INTO groups(gid,gname) VALUES(3,\"Пільговики\")",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(1,\"Іваненко Іван\",1,0)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(2,\"Петренко Ольга\",2,0)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(3,\"Сидоренко Марія\",1,1)",
            "INSERT INTO pac(pid,pname,uid,arch) VALUES(4,\"Дем`ян Ігор\",2,3)",
        });
    }

    // Stores an appointment as booking does and returns its number.
    qint64 Appoint(int pid, int doctor, const QDate& day, const QTime& time) {
        db.Exec(QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(%1,1,%2,%3,%4,%5)")
                    .arg(pid)
                    .arg(doctor)
                    .arg(SqlDate(day), SqlDate(day), SqlTime(time)));
        return db.LastInsertId();
    }

    int Count(const QString& sql) { return db.Query(sql).Count(); }

};

}  // namespace orvex::test
