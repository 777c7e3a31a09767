/*
 * Builds the shared card-file fixture: an opened database, a recording network that the context
 * owns while `network` keeps a pointer to it, two users with different rights, a statement counter
 * on the SQLite connection, and the windows built on that context. Helpers log in by uid, insert
 * patient rows with a fixed registration date, and read one value from a query.
 */
#include "CardFileFixture.h"

#include <sqlite3.h>

#include "core/Fmt.h"
#include "core/Lang.h"
#include "users/Accounts.h"
#include "users/TLoginForm.h"

namespace orvex::test {

void CardFileTest::SetUp() {
    WindowTest::SetUp();
    OpenDatabase();
    // The context takes ownership of the network; `network` keeps a non-owning pointer so tests
    // can read what was taken, released and sent.
    auto recording = std::make_unique<RecordingNetwork>();
    network = recording.get();
    ctx.network = std::move(recording);
    Rights history;
    history.vedit = true;
    history.pvis = true;
    Rights all;
    all.allreg = true;
    all.pvis = true;
    // The returns must be 1 and 2, the ids the tests later use for these users. Only the second
    // user has allreg.
    ASSERT_EQ(AddUser(QStringLiteral("Шевченко Тарас"), history), 1);
    ASSERT_EQ(AddUser(QStringLiteral("Коваленко Олена"), all), 2);
    // Counts every statement the connection runs, to prove what does not touch the database.
    sqlite3_trace_v2(
        ctx.db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void*) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &m_statements);
    // The windows are built after the trace is installed, so statements run while building them
    // reach the counter too.
    CreateWindows(ctx);
    windows.login->Rebuild();
    LogInAs(-1);
}

void CardFileTest::TearDown() {
    // The trace is detached before the base teardown, so no later statement writes through the
    // pointer to m_statements.
    sqlite3_trace_v2(ctx.db.handle(), 0, nullptr, nullptr);
    WindowTest::TearDown();
}

// Logs in the list entry for the given uid with an empty password. A failed assertion returns from
// this helper, not from the calling test.
void CardFileTest::LogInAs(int uid) {
    const LoginList& list = ctx.logins;
    ASSERT_TRUE(
        orvex::LogIn(ctx.db, list, list.PositionOf(uid), QString(), Lang(QStringLiteral("Admin")), ctx.user));
}

// regdat is fixed at 2007-04-02 and the name is quoted through SqlText. Returns the Exec result, 1
// when the row is added.
int CardFileTest::AddPatientRow(int pid, const QString& name, int uid, int arch) {
    return ctx.db.Exec(
        QStringLiteral("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(%1,%2,%3,#4/2/2007#,%4)")
            .arg(pid)
            .arg(SqlText(name))
            .arg(uid)
            .arg(arch));
}

// Returns a null QVariant when there are no rows, so toString then gives an empty string and toInt
// gives 0.
QVariant CardFileTest::Scalar(const QString& sql) {
    const Rows rows = ctx.db.Query(sql);
    return rows.Count() > 0 ? rows.Value(0, 0) : QVariant();
}

}  // namespace orvex::test
