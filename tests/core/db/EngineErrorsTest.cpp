/*
 * Checks that each kind of engine failure reaches the user as a fixed Ukrainian explanation
 * through DbError, while the engine's own message stays in the error's details and text. A table
 * of cases pairs a lambda that provokes the failure with the expected explanation and the start of
 * the engine's message. The cases run in table order on one shared connection, and the first
 * case's setting is undone by the second. A program-made error for a missing file is checked
 * apart: it has an explanation but no details.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <functional>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "support/DatabaseFolder.h"

namespace orvex {
namespace {

class EngineErrorsTest : public test::DatabaseFolderTest {
protected:
};

// What goes wrong with the database reaches the user as a short Ukrainian explanation; the engine's
// words and the statement stay in the error's text, for the details.
TEST_F(EngineErrorsTest, FailuresAreExplainedInUkrainian) {
    const QString database = Path("data/data.base");
    // Each case is a situation name for the trace, a lambda that must throw DbError, the expected
    // shown text and the prefix the engine's message must start with.
    const struct {
        const char* situation;
        std::function<void()> fail;
        const char* explanation;
        const char* engine;
    } cases[] = {
        {"read-only database",
         [&] {
             // query_only stays on for the connection, so the next case must switch it off before
             // it can write.
             db.ExecNative("PRAGMA query_only=1");
             db.Exec("UPDATE opt SET cn=cn+1");
         },
         "База даних доступна лише для читання (файл або його папка захищені від запису), тому зміни не "
         "збережено.",
         "attempt to write a readonly database"},
        {"full disk",
         [&] {
             db.ExecNative("PRAGMA query_only=0");
             // Capping max_page_count at the current page count leaves no room to grow, so the
             // inserts of 100-letter names soon fail as a full disk.
             const int pages = db.QueryNative("PRAGMA page_count").Value(0, 0).toInt();
             db.ExecNative("PRAGMA max_page_count=" + QString::number(pages));
             for (int i = 0; i < 200; ++i)
                 db.Exec("INSERT INTO pac(pid,pname) VALUES(" + QString::number(1000 + i) + ",\"" +
                         QString(100, u'ж') + "\")");
         },
         "Диск заповнений, тому зміни не збережено. Звільніть місце на диску.", "database or disk is full"},
        {"busy with another workstation",
         [&] {
             sqlite3* other = nullptr;
             sqlite3_open(QFile::encodeName(database).constData(), &other);
             // BEGIN IMMEDIATE on a second connection takes the write lock and holds it until that
             // connection is closed on either path below.
             sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
             sqlite3_busy_timeout(db.handle(), 0);  // no waiting in a test
             try {
                 db.Exec("UPDATE opt SET cn=cn+1");
             } catch (...) {
                 // Closes the second connection before rethrowing, so its lock does not outlive
                 // the case and block later tests.
                 sqlite3_close(other);
                 throw;
             }
             sqlite3_close(other);
         },
         "База даних зайнята: у неї саме записує інша робоча станція. Спробуйте ще раз за кілька секунд.",
         "database is locked"},
        {"not a database",
         [&] {
             // A 4096-byte file filled with one repeated byte has no SQLite header, so opening it
             // fails as not a database.
             test::WriteFile(Path("data/other.base"), QByteArray(4096, char(0x5A)));
             Database().Open(Path("data/other.base"));
         },
         "Файл бази даних пошкоджений або не є базою даних програми. Відновіть базу з резервної копії.",
         "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        try {
            c.fail();
            // Reaching this line means the lambda returned normally, which counts as a failure of
            // the case.
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Shown(), QString::fromUtf8(c.explanation));
            // Only a prefix is compared because the details go on past the engine's words, for
            // example with the statement.
            EXPECT_TRUE(e.Details().startsWith(QString::fromUtf8(c.engine))) << e.Details().toStdString();
            EXPECT_EQ(e.text(), e.Details()) << "the engine's words stay the error's own";
        }
    }
    // An error of the program's own is already Ukrainian and has nothing more to show.
    try {
        // The file does not exist, so Open fails before the engine is involved.
        Database().Open(Path("data/missing.base"));
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Shown(), "Файл бази даних не знайдено: " + Path("data/missing.base"));
        EXPECT_TRUE(e.Details().isEmpty());
    }
}

}  // namespace
}  // namespace orvex
