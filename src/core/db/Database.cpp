#include "core/db/Database.h"

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QFileInfo>

#include "core/Errors.h"
#include "core/db/Audit.h"
#include "core/db/Collation.h"
#include "core/db/DateNumber.h"
#include "core/db/EngineErrors.h"
#include "core/db/JetSql.h"
#include "core/db/ServerConnection.h"

namespace orvex {
namespace {

// Several workstations share one file; a writer holds it for milliseconds, so a short wait
// hides the collision instead of failing the user's action.
constexpr int kBusyTimeoutMs = 5000;

QString EngineText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Prepared statements kept per connection by their text: the row set posts the same UPDATE again and
// again, and preparing it (with the trail's triggers it fires) costs more than running it. A kept
// statement is reset and holds no lock.
class StatementCache {
public:
    static sqlite3_stmt* Take(sqlite3* db, const QString& sql) {
        QMutexLocker lock(&Mutex());
        auto connection = Kept().find(db);
        if (connection == Kept().end()) return nullptr;
        return connection->take(sql);
    }
    static void Keep(sqlite3* db, const QString& sql, sqlite3_stmt* statement) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        QMutexLocker lock(&Mutex());
        QHash<QString, sqlite3_stmt*>& kept = Kept()[db];
        if (kept.contains(sql) || kept.size() >= kLimit) {
            if (kept.size() >= kLimit) Finalize(kept);
            if (kept.contains(sql)) {
                sqlite3_finalize(statement);
                return;
            }
        }
        kept.insert(sql, statement);
    }
    static void Forget(sqlite3* db) {
        QMutexLocker lock(&Mutex());
        auto connection = Kept().find(db);
        if (connection == Kept().end()) return;
        Finalize(*connection);
        Kept().erase(connection);
    }

private:
    static constexpr qsizetype kLimit = 64;
    static void Finalize(QHash<QString, sqlite3_stmt*>& kept) {
        for (sqlite3_stmt* statement : std::as_const(kept)) sqlite3_finalize(statement);
        kept.clear();
    }
    static QMutex& Mutex() {
        static QMutex mutex;
        return mutex;
    }
    static QHash<sqlite3*, QHash<QString, sqlite3_stmt*>>& Kept() {
        static QHash<sqlite3*, QHash<QString, sqlite3_stmt*>> kept;
        return kept;
    }
};

class Statement {
public:
    Statement(sqlite3* db, const QString& sql, const QString& shown) : m_db(db), m_sql(sql), m_shown(shown) {
        m_stmt = StatementCache::Take(db, sql);
        if (m_stmt) return;
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK) Fail();
        if (!m_stmt) throw DbError("Порожній запит.\n" + shown);
        // One statement per call: a second one would run unseen (or not at all).
        for (const char* p = tail; p && *p; ++p) {
            if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
                sqlite3_finalize(m_stmt);  // no destructor runs for a throwing constructor
                throw DbError("Запит містить більше однієї команди.\n" + shown);
            }
        }
    }
    ~Statement() { StatementCache::Keep(m_db, m_sql, m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }

    [[noreturn]] void Fail() const {
        throw DbError(EngineText(m_db) + u'\n' + m_shown, ExplainEngineError(sqlite3_extended_errcode(m_db)));
    }

    void Bind(int index, const QVariant& value) {
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Bool:
                    rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                    rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                    break;
                case QMetaType::ULongLong:
                case QMetaType::ULong:
                    rc = sqlite3_bind_int64(m_stmt, index, qint64(value.toULongLong()));
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
                    break;
                case QMetaType::QDate:
                    rc = sqlite3_bind_double(m_stmt, index, DateNumber(value.toDate()));
                    break;
                case QMetaType::QTime:
                    rc = sqlite3_bind_double(m_stmt, index, TimeNumber(value.toTime()));
                    break;
                case QMetaType::QDateTime: {
                    const QDateTime dt = value.toDateTime();
                    rc = sqlite3_bind_double(m_stmt, index, DateTimeNumber(dt.date(), dt.time()));
                    break;
                }
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray utf8 = value.toString().toUtf8();
                    rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
            }
        }
        if (rc != SQLITE_OK) Fail();
    }

    void BindAll(const QVariantList& values) {
        if (values.size() != sqlite3_bind_parameter_count(m_stmt))
            throw DbError("Кількість значень не відповідає запиту.\n" + m_shown);
        for (int i = 0; i < values.size(); ++i) Bind(i + 1, values[i]);
    }

    // Runs to the end; the number of rows the statement inserted, changed or deleted.
    int Run() {
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail();
        // sqlite3_changes alone keeps the count of an earlier statement after a CREATE or ALTER,
        // and the total also counts the trail's rows the triggers wrote: the statement's own
        // count, when it changed anything at all.
        return sqlite3_total_changes64(m_db) == before ? 0 : int(sqlite3_changes64(m_db));
    }

    Rows Fetch() {
        Rows rows;
        const int n = sqlite3_column_count(m_stmt);
        rows.columns.reserve(n);
        rows.types.reserve(n);
        for (int i = 0; i < n; ++i) {
            rows.columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            rows.types << QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
        }
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(m_stmt, i)) {
                    case SQLITE_INTEGER:
                        rows.AddInteger(sqlite3_column_int64(m_stmt, i));
                        break;
                    case SQLITE_FLOAT:
                        rows.AddReal(sqlite3_column_double(m_stmt, i));
                        break;
                    case SQLITE_TEXT: {
                        // Read as a blob: the same UTF-8 bytes, without the engine copying each text
                        // to add the terminating zero that sqlite3_column_text promises.
                        const auto* text = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
                        rows.AddText(text, sqlite3_column_bytes(m_stmt, i));
                        break;
                    }
                    case SQLITE_BLOB: {
                        const auto* blob = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
                        rows.AddBlob(blob, sqlite3_column_bytes(m_stmt, i));
                        break;
                    }
                    default:
                        rows.AddNull();
                        break;
                }
            }
        }
        if (rc != SQLITE_DONE) Fail();
        return rows;
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    QString m_shown;
};

int CollateNoCase(void*, int aLength, const void* a, int bLength, const void* b) {
    return CompareNoCase(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

// The one character a UTF-8 text holds, or 0 when it holds none or several. Runs once per row of
// a LIKE with ESCAPE, so it reads the bytes in place.
char32_t SingleCharacter(const unsigned char* s, int length) {
    if (!s || length <= 0) return 0;
    const unsigned char lead = s[0];
    const int size = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
    if (size != length) return 0;
    char32_t c = size == 1 ? lead : lead & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    return c;
}

// like(pattern, text[, escape]): "x LIKE p" calls like(p, x).
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    char32_t escape = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return;
        escape = SingleCharacter(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        if (escape == 0) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int patternLength = sqlite3_value_bytes(argv[0]);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int textLength = sqlite3_value_bytes(argv[1]);
    if (patternLength >
        sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    sqlite3_result_int(context, LikeMatch(pattern, patternLength, text, textLength, escape) ? 1 : 0);
}

}  // namespace

Database::Database() = default;

Database::~Database() {
    Close();
}

void Database::InstallTextFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
}

void Database::Open(const QString& file) {
    Close();
    m_engine = Engine::SQLite;
    // SQLite would make an empty database of a missing name, or take a folder; neither is ours.
    if (!QFileInfo(file).isFile()) throw DbError("Файл бази даних не знайдено: " + file);
    sqlite3* db = nullptr;
    // NOMUTEX: the connection belongs to the program's one thread, so the per-call locking of every
    // column read (a quarter of loading the patient list) buys nothing.
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? EngineText(db) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DbError(text + u'\n' + file, ExplainEngineError(code));
    }
    m_db = db;
    m_file = file;
    try {
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        sqlite3_extended_result_codes(m_db, 1);
        InstallTextFunctions(m_db);
        // Reading the table list is the first touch of the file: a file that is no database fails
        // here, and an empty one or another program's database has none of our tables.
        QStringList tables;
        try {
            tables = Tables();
        } catch (const DbError& e) {  // "file is not a database": name the file, not our query
            throw DbError(e.text().section(u'\n', 0, 0) + u'\n' + file, e.explanation());
        }
        if (!tables.contains(QStringLiteral("pac"), Qt::CaseInsensitive) ||
            !tables.contains(QStringLiteral("users"), Qt::CaseInsensitive))
            throw DbError("Файл не є базою даних програми: " + file);
        // A file on a network share cannot use a write-ahead log; keep the rollback journal.
        const Rows mode = QueryNative(QStringLiteral("PRAGMA journal_mode"));
        if (mode.Count() == 1 &&
            mode.Value(0, 0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0)
            ExecNative(QStringLiteral("PRAGMA journal_mode=DELETE"));
        EnableAudit(*this);
    } catch (...) {
        Close();
        throw;
    }
}

namespace {

QString ResourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DbError("Не знайдено опис бази даних: " + path);
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void Database::OpenServer(const QString& conninfo) {
    Close();
    auto server = std::make_unique<ServerConnection>(conninfo);
    const QStringList tables = server->Tables();
    if (tables.isEmpty()) {
        // A new practice's database: the program's tables and the rows every installation starts with.
        // Workstations meeting it at once take turns, and the later ones find the tables made.
        server->UnderSchemaLock([&] {
            if (server->Tables().isEmpty())
                server->RunScript(ResourceText(QStringLiteral(":/install/schema-server.sql")) + u'\n' +
                                  ResourceText(QStringLiteral(":/install/seed.sql")));
        });
    } else if (!tables.contains(QStringLiteral("pac"), Qt::CaseInsensitive) ||
               !tables.contains(QStringLiteral("users"), Qt::CaseInsensitive)) {
        throw DbError("База даних на сервері не є базою даних програми: " + server->Name());
    }
    m_server = std::move(server);
    m_engine = Engine::PostgreSQL;
    try {
        // The trail's triggers belong to the database; this installs them where they are missing
        // or older than this program's, and names this workstation in the rows it writes.
        EnableAudit(*this);
    } catch (...) {
        Close();
        throw;
    }
}

QString Database::ServerName() const {
    return m_server ? m_server->Name() : QString();
}

void Database::Close() {
    if (m_db) {
        StatementCache::Forget(m_db);
        // Statements kept elsewhere (the trail's writer) end with the connection, which would
        // otherwise stay open for them.
        while (sqlite3_stmt* kept = sqlite3_next_stmt(m_db, nullptr)) sqlite3_finalize(kept);
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_server.reset();
    m_file.clear();
    m_engine = Engine::SQLite;
}

static sqlite3* Require(sqlite3* db) {
    if (!db) throw DbError("Базу даних не відкрито.");
    return db;
}

int Database::Exec(const QString& jetSql) {
    if (m_server) return m_server->Exec(JetSql(jetSql, Engine::PostgreSQL, &m_server->Schema()), {}, jetSql);
    Statement statement(Require(m_db), JetSql(jetSql), jetSql);
    return statement.Run();
}

Rows Database::Query(const QString& jetSql) {
    if (m_server) {
        // A :tim left unbound is null, as the embedded engine leaves it.
        const QVariantList values =
            jetSql.contains(u":tim", Qt::CaseInsensitive) ? QVariantList{QVariant(QMetaType::fromType<double>())}
                                                           : QVariantList{};
        return m_server->Query(JetSql(jetSql, Engine::PostgreSQL, &m_server->Schema()), values, jetSql);
    }
    Statement statement(Require(m_db), JetSql(jetSql), jetSql);
    return statement.Fetch();
}

Rows Database::Query(const QString& jetSql, const QTime& tim) {
    if (m_server)
        return m_server->Query(JetSql(jetSql, Engine::PostgreSQL, &m_server->Schema()), {TimeNumber(tim)}, jetSql);
    Statement statement(Require(m_db), JetSql(jetSql), jetSql);
    const int index = sqlite3_bind_parameter_index(statement.get(), ":tim");
    if (index > 0) statement.Bind(index, TimeNumber(tim));
    return statement.Fetch();
}

QStringList Database::Tables() {
    if (m_server) return m_server->Tables();
    const Rows rows = QueryNative(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND substr(name,1,7)<>'sqlite_' ORDER BY rowid"));
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) names << rows.Value(i, 0).toString();
    return names;
}

QStringList Database::Columns(const QString& table) {
    if (m_server) return m_server->Columns(table);
    const Rows rows =
        QueryNative(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) names << rows.Value(i, 0).toString();
    return names;
}

int Database::ExecNative(const QString& sql, const QVariantList& values) {
    if (m_server) return m_server->Exec(ServerConnection::PositionalMarks(sql), values, sql);
    Statement statement(Require(m_db), sql, sql);
    statement.BindAll(values);
    return statement.Run();
}

Rows Database::QueryNative(const QString& sql, const QVariantList& values) {
    if (m_server) return m_server->Query(ServerConnection::PositionalMarks(sql), values, sql);
    Statement statement(Require(m_db), sql, sql);
    statement.BindAll(values);
    return statement.Fetch();
}

qint64 Database::LastInsertId() const {
    if (m_server) return m_server->LastInsertId();
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

}  // namespace orvex
