// The statement translator. Texts typed by users reach statements only through SqlText(), but the
// translator must hand the engine exactly the statement written whatever it is given: the engine
// may read no comment the dialect does not have, no more or fewer statements, and every spliced
// text and name must arrive as it was. Each translation is also run on a small database.

#include <sqlite3.h>

#include <QFile>
#include <cstring>

#include "FuzzTargets.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/db/Database.h"
#include "core/db/JetSql.h"

namespace orvex::fuzz {
namespace {

// A few rows of the shipped schema, as the program writes them.
const char* const kRows[] = {
    "INSERT INTO users(uid,uname,upass,rid) VALUES(1,\"Коваленко Олег\",\"\",1)",
    "INSERT INTO pac(pid,pname,uid,regdat,arch,birth,selo) VALUES(1,\"Іваненко Іван\",1,#3/1/2007#,0,"
    "#5/1/2000#,True)",
    "INSERT INTO pac(pid,pname,uid,regdat,arch,birth,selo) VALUES(2,\"Ґалаган Олена\",1,#3/1/2007#,1,"
    "#1/1/1970#,False)",
    "INSERT INTO pac(pid,pname,uid,regdat,arch,birth,selo) VALUES(3,\"Дем`ян д'Арк\",1,#3/1/2007#,0,"
    "#2/2/1990#,False)",
    "INSERT INTO vidv(vdate,vtime,pid,perv,likuv,sum) VALUES(#4/2/2007#,#12/30/1899 9:5:0#,1,true,"
    "\"Пломба\",150.5)",
    "INSERT INTO vidv(vdate,vtime,pid,perv,likuv,sum) VALUES(#4/3/2007#,#12/30/1899 10:0:0#,2,false,"
    "\"Огляд\",0)",
};

// Statements may not touch files or run unbounded.
int Authorise(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA ? SQLITE_DENY
                                                                                         : SQLITE_OK;
}

int Progress(void* counter) {
    return ++*static_cast<int*>(counter) > 200;  // about two hundred thousand engine steps
}

// A database connection with the program's text functions and its own copy of the rows.
class Engine {
public:
    Engine() {
        sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Database::InstallTextFunctions(m_db);
        sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, 20000);
        sqlite3_limit(m_db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
        sqlite3_limit(m_db, SQLITE_LIMIT_COMPOUND_SELECT, 20);
        const QByteArray& image = Image();
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(image.size())));
        memcpy(copy, image.constData(), size_t(image.size()));
        sqlite3_deserialize(m_db, "main", copy, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        sqlite3_set_authorizer(m_db, Authorise, nullptr);
        sqlite3_progress_handler(m_db, 1000, Progress, &m_steps);
    }
    ~Engine() { sqlite3_close(m_db); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    struct Result {
        bool prepared = false;
        QList<QByteArray> first;  // the first row's values as text
        QList<int> types;         // and their types
        QList<QByteArray> names;  // the column names
    };

    // Runs one statement to its end (or a bound), reading every value.
    Result Run(const QString& sql) {
        Result result;
        m_steps = 0;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK ||
            !statement)
            return result;
        result.prepared = true;
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i) result.names << QByteArray(sqlite3_column_name(statement, i));
        for (int row = 0; row < 100 && sqlite3_step(statement) == SQLITE_ROW; ++row) {
            for (int i = 0; i < columns; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                const QByteArray value(text, text ? sqlite3_column_bytes(statement, i) : 0);
                if (row == 0) {
                    result.first << value;
                    result.types << sqlite3_column_type(statement, i);
                }
            }
        }
        sqlite3_finalize(statement);
        return result;
    }

    // The schema and rows, built once through the program's own translation.
    static const QByteArray& Image() {
        static const QByteArray image = [] {
            sqlite3* db = nullptr;
            sqlite3_open(":memory:", &db);
            Database::InstallTextFunctions(db);
            QFile schema(QStringLiteral(ORVEX_SCHEMA_FILE));
            if (!schema.open(QIODevice::ReadOnly)) Fail("the schema can be read", schema.fileName());
            Check(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                  "the schema builds", QString::fromUtf8(sqlite3_errmsg(db)));
            for (const char* row : kRows) {
                const QByteArray sql = JetSql(QString::fromUtf8(row)).toUtf8();
                Check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                      "the rows go in", QString::fromUtf8(sqlite3_errmsg(db)));
            }
            sqlite3_int64 size = 0;
            unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
            QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
            sqlite3_free(bytes);
            sqlite3_close(db);
            return result;
        }();
        return image;
    }

private:
    sqlite3* m_db = nullptr;
    int m_steps = 0;
};

// Skips a quoted run from s[i] (the opening mark) past its closing mark; a doubled mark inside is
// one mark when `doubled`. An unclosed run ends the text.
qsizetype SkipQuoted(const QString& s, qsizetype i, QChar close, bool doubled) {
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            if (doubled && i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// How the dialect reads a statement: "texts", 'texts', [names], `names` and #dates# hide what is
// inside them; the number of statement ends (;) outside them.
int DialectStatementEnds(const QString& jet) {
    int ends = 0;
    for (qsizetype i = 0; i < jet.size();) {
        const QChar c = jet[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            i = SkipQuoted(jet, i, c, c != u'`');
        } else if (c == u'[' || c == u'#') {
            i = SkipQuoted(jet, i, c == u'[' ? u']' : u'#', false);
        } else {
            if (c == u';') ++ends;
            ++i;
        }
    }
    return ends;
}

// How the engine reads the translation: the same for its quotes, and whether it sees a comment.
int EngineStatementEnds(const QString& sql, bool& comment) {
    int ends = 0;
    comment = false;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == u'"' || c == u'\'' || c == u'`') {
            i = SkipQuoted(sql, i, c, true);
        } else if (c == u'[') {
            i = SkipQuoted(sql, i, u']', false);
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            comment = true;
            return ends;
        } else {
            if (c == u';') ++ends;
            ++i;
        }
    }
    return ends;
}

// A text spliced as the program splices it comes back from the engine unchanged, and "=" and
// LIKE find it equal to itself.
void CheckSplicedText(Engine& engine, const QString& text) {
    // The engine's texts end at a NUL; a long pattern is refused (LIKE takes pattern × text steps).
    if (text.contains(QChar(u'\0')) || text.toUtf8().size() > 1000) return;
    const QString quoted = SqlText(text);
    const QString jet = QStringLiteral("SELECT ") + quoted + u',' + quoted + QStringLiteral(" LIKE ") +
                        quoted + u',' + quoted + u'=' + quoted + QStringLiteral(" COLLATE NOCASE");
    const Engine::Result result = engine.Run(JetSql(jet));
    Check(result.prepared && result.first.size() == 3, "a spliced text makes a statement", Shown(jet));
    Check(result.types[0] == SQLITE_TEXT && result.first[0] == text.toUtf8(),
          "a spliced text arrives unchanged",
          Shown(text) + " / " + Shown(QString::fromUtf8(result.first[0])));
    Check(result.first[1] == "1" && result.first[2] == "1", "a spliced text equals itself", Shown(text));
}

// A [name] arrives as the column's name.
void CheckName(Engine& engine, const QString& name) {
    if (name.isEmpty() || name.contains(u']') || name.contains(u'.') || name.contains(QChar(u'\0'))) return;
    const QString jet = QStringLiteral("SELECT 1 AS [") + name + u']';
    const Engine::Result result = engine.Run(JetSql(jet));
    Check(result.prepared && result.names.size() == 1 && result.names[0] == name.toUtf8(),
          "a [name] arrives unchanged", Shown(name));
}

}  // namespace

int FuzzJetSql(const uint8_t* data, size_t size) {
    const QString jet = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Engine engine;
    QString sql;
    bool refused = false;
    try {
        sql = TranslateJetSql(jet);
    } catch (const DbError& e) {
        refused = true;
        Check(e.text().contains(jet), "a refusal names the statement", Shown(e.text()));
    }
    try {
        Check(JetSql(jet) == sql && !refused, "the cache agrees", Shown(jet));
    } catch (const DbError&) {
        Check(refused, "the cache agrees", Shown(jet));
    }
    if (!refused) {
        bool comment = false;
        const int ends = EngineStatementEnds(sql, comment);
        Check(!comment, "the engine reads no comment", Shown(jet) + " → " + Shown(sql));
        Check(ends == DialectStatementEnds(jet), "the engine reads as many statements as were written",
              Shown(jet) + " → " + Shown(sql));
        engine.Run(sql);
    }
    CheckSplicedText(engine, jet);
    CheckName(engine, jet);
    return 0;
}

}  // namespace orvex::fuzz
