#include "core/db/Audit.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSysInfo>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "core/db/AuditKept.h"
#include "core/db/Database.h"
#include "core/db/EngineErrors.h"

namespace orvex {
namespace {

const auto& kTables = kAuditedTables;

const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS audit ("
    "aid INTEGER PRIMARY KEY, adat DATETIME, auid INTEGER, auname VARCHAR(50) COLLATE NOCASE, "
    "aws VARCHAR(100) COLLATE NOCASE, atable VARCHAR(20) COLLATE NOCASE, akey INTEGER, apid INTEGER, "
    "apname VARCHAR(100) COLLATE NOCASE, aaction VARCHAR(20) COLLATE NOCASE, achanges TEXT, "
    "ahash VARCHAR(64))";

// The text a row's digest is taken over: the previous digest and every field of the row, the time
// to the second, joined by the unit separator. Written in SQL so that the writer and the check
// read the fields the same way.
QString DigestSource(const QString& prev, const QString& r) {
    const QString sep = QStringLiteral("||char(31)||");
    QStringList parts{prev,
                      r + "aid",
                      "CAST(round(" + r + "adat*86400) AS INTEGER)",
                      "COALESCE(" + r + "auid,'')",
                      "COALESCE(" + r + "auname,'')",
                      "COALESCE(" + r + "aws,'')",
                      "COALESCE(" + r + "atable,'')",
                      "COALESCE(" + r + "akey,'')",
                      "COALESCE(" + r + "apid,'')",
                      "COALESCE(" + r + "apname,'')",
                      "COALESCE(" + r + "aaction,'')",
                      "COALESCE(" + r + "achanges,'')"};
    return "audit_sha256(" + parts.join(sep) + ")";
}

// The INSERT that appends one row; `values` selects the row's own fields as aid-less columns
// adat, auid, auname, aws, atable, akey, apid, apname, aaction, achanges.
QString AppendStatement(const QString& values) {
    return "INSERT INTO audit(aid,adat,auid,auname,aws,atable,akey,apid,apname,aaction,achanges,ahash) "
           "SELECT x.aid,x.adat,x.auid,x.auname,x.aws,x.atable,x.akey,x.apid,x.apname,x.aaction,x.achanges," +
           DigestSource(QStringLiteral("x.prev"), QStringLiteral("x.")) +
           " FROM (SELECT COALESCE((SELECT max(aid) FROM main.audit),0)+1 AS aid,"
           " COALESCE((SELECT ahash FROM main.audit ORDER BY aid DESC LIMIT 1),'') AS prev,"
           " julianday('now','localtime')-2415018.5 AS adat,"
           " (SELECT uid FROM temp.audit_actor) AS auid,"
           " (SELECT uname FROM temp.audit_actor) AS auname,"
           " (SELECT ws FROM temp.audit_actor) AS aws, v.* FROM (" +
           values + ") AS v) AS x WHERE x.achanges IS NOT NULL";
}

QString PatientName(const QString& table, const QString& patient) {
    if (table == u"pac") return QStringLiteral("R.pname");
    // A patient deleted before his visits keeps the name his last row was written with.
    return "COALESCE((SELECT p.pname FROM main.pac p WHERE p.pid=" + patient +
           "),(SELECT a.apname FROM main.audit a WHERE a.apid=" + patient +
           " AND a.apname IS NOT NULL ORDER BY a.aid DESC LIMIT 1))";
}

QString TriggerStatement(const AuditedTable& t, const QStringList& columns, char kind) {
    const QString table = QString::fromLatin1(t.name);
    const QString row = kind == 'D' ? QStringLiteral("OLD") : QStringLiteral("NEW");
    QString patient = QString::fromLatin1(t.patient);
    patient.replace(QStringLiteral("R."), row + u'.');
    QString name = PatientName(table, patient);
    name.replace(QStringLiteral("R."), row + u'.');
    const char* action = kind == 'I' ? kAuditAdded : kind == 'U' ? kAuditChanged : kAuditDeleted;
    QStringList args{u'\'' + QString(QChar::fromLatin1(kind)) + u'\'',
                     u'\'' + table + u'\'',
                     row + ".\"" + QString::fromLatin1(t.key) + u'"',
                     patient,
                     name,
                     u'\'' + QString::fromUtf8(action) + u'\'',
                     QStringLiteral("julianday('now','localtime')-2415018.5")};
    QStringList differs;
    for (const QString& column : columns) {
        const bool secret = column.compare(QString::fromLatin1(t.secret), Qt::CaseInsensitive) == 0;
        args << u'\'' + QString(secret ? QStringLiteral("!") : QString()) + column + u'\'';
        args << (kind == 'I' ? QStringLiteral("NULL") : "OLD.\"" + column + u'"');
        args << (kind == 'D' ? QStringLiteral("NULL") : "NEW.\"" + column + u'"');
        // Byte for byte: a name retyped in other letter case is a change.
        differs << "OLD.\"" + column + "\" IS NOT NEW.\"" + column + "\" COLLATE BINARY";
    }
    const QString event = kind == 'I'   ? QStringLiteral("INSERT")
                          : kind == 'U' ? QStringLiteral("UPDATE")
                                        : QStringLiteral("DELETE");
    // A change that leaves every stored value as it was costs no more than this comparison.
    const QString when = kind == 'U' ? " WHEN " + differs.join(QStringLiteral(" OR ")) : QString();
    return "CREATE TEMP TRIGGER audit_" + table + u'_' + QChar::fromLatin1(kind) + " AFTER " + event +
           " ON main." + table + when + " BEGIN SELECT audit_write(" + args.join(u',') + "); END";
}

// No value and an empty text: every window shows both as an empty field, and a field typed into
// and emptied again stores the empty text where there was none.
bool Blank(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// Whether a change leaves the value as a reader sees it; a blank one stays blank whichever it was.
bool SameValue(sqlite3_value* a, sqlite3_value* b) {
    if (Blank(a) || Blank(b)) return Blank(a) && Blank(b);
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    }
    if (na != nb) return false;
    const int la = sqlite3_value_bytes(a);
    const int lb = sqlite3_value_bytes(b);
    if (la != lb) return false;
    const void* pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : sqlite3_value_text(a);
    const void* pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : sqlite3_value_text(b);
    return la == 0 || memcmp(pa, pb, size_t(la)) == 0;
}

// The stored changes are Qt's compact JSON of [name, old, new] triples, and readers elsewhere parse
// exactly that. Writing it through QJsonDocument costs more than the rest of a save, so the common
// values are written here in the same form, and anything unusual (ill-formed UTF-8, numbers beyond
// 2^53, infinities) goes through Qt itself.
constexpr qint64 kExactInteger = qint64(1) << 53;

void AppendQtJson(QByteArray& out, const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(array.constData() + 1, array.size() - 2);  // without the brackets
}

void AppendInteger(QByteArray& out, qint64 n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

// Well-formed UTF-8 as Qt reads it: no overlong forms, surrogates or code points past U+10FFFF.
bool WellFormedUtf8(const unsigned char* s, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (n - i <= follow) return false;
        if (s[i + 1] < low || s[i + 1] > high) return false;
        for (int k = 2; k <= follow; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += follow + 1;
    }
    return true;
}

void AppendJsonString(QByteArray& out, const char* text, qsizetype n) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i) ascii = s[i] < 0x80;
    // Qt drops a leading byte order mark.
    if (!ascii && (!WellFormedUtf8(s, n) || (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF))) {
        AppendQtJson(out, QString::fromUtf8(text, n));
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(escape, sizeof escape);
            }
        }
    }
    out.append(text + run, n - run);
    out += '"';
}

void AppendJson(QByteArray& out, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            out += "null";
            return;
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(v);
            if (n >= -kExactInteger && n <= kExactInteger) return AppendInteger(out, n);
            return AppendQtJson(out, QJsonValue(double(n)));
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (!std::isfinite(d) || std::fabs(d) > double(kExactInteger)) return AppendQtJson(out, QJsonValue(d));
            if (d == std::trunc(d)) return AppendInteger(out, qint64(d));
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            return;
        }
        case SQLITE_BLOB: {
            const QByteArray size = QStringLiteral("<%1 B>").arg(sqlite3_value_bytes(v)).toUtf8();
            return AppendJsonString(out, size.constData(), size.size());
        }
        default:
            AppendJsonString(out, reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// A value as SQL's || writes it into a digest's text; none for null.
void AppendDigestText(QByteArray& out, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    out.append(text, sqlite3_value_bytes(v));
}

// The writer of one connection: the statements every row needs, kept prepared (they are finalized
// with the connection), and the actor the login set, read once.
struct Trail {
    sqlite3* db = nullptr;
    sqlite3_stmt* append = nullptr;  // the new row
    sqlite3_stmt* actor = nullptr;
    bool actorKnown = false;
    sqlite3_value* uid = nullptr;
    sqlite3_value* uname = nullptr;
    sqlite3_value* ws = nullptr;
    QByteArray changes;  // reused from row to row
    QByteArray source;
    // SHA-256 through OpenSSL, which uses the processor's own instructions: Qt's portable code
    // took longer than the rest of a row.
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    AuditKeptReads reads;

    explicit Trail(sqlite3* handle) : db(handle) { reads.db = handle; }
    ~Trail() {
        ForgetActor();
        EVP_MD_CTX_free(digest);
        EVP_MD_free(sha256);
    }

    // The lower-case hex digest of `bytes`, as audit_sha256 gives it.
    QByteArray Sha256Hex(const QByteArray& bytes) {
        unsigned char sum[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!sha256 || !digest || !EVP_DigestInit_ex2(digest, sha256, nullptr) ||
            !EVP_DigestUpdate(digest, bytes.constData(), size_t(bytes.size())) ||
            !EVP_DigestFinal_ex(digest, sum, &length))
            return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        return QByteArray::fromRawData(reinterpret_cast<const char*>(sum), int(length)).toHex();
    }
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;

    void ForgetActor() {
        sqlite3_value_free(uid);
        sqlite3_value_free(uname);
        sqlite3_value_free(ws);
        uid = uname = ws = nullptr;
        actorKnown = false;
    }
};

QMutex& TrailsMutex() {
    static QMutex mutex;
    return mutex;
}
QHash<sqlite3*, Trail*>& Trails() {
    static QHash<sqlite3*, Trail*> trails;
    return trails;
}
Trail* TrailOf(sqlite3* db) {
    QMutexLocker lock(&TrailsMutex());
    return Trails().value(db);
}
void ForgetTrail(void* data) {
    auto* trail = static_cast<Trail*>(data);
    {
        QMutexLocker lock(&TrailsMutex());
        if (Trails().value(trail->db) == trail) Trails().remove(trail->db);
    }
    delete trail;
}

// Prepares a kept statement when first needed; false (with the engine's error set) when it cannot be.
bool Prepared(sqlite3* db, sqlite3_stmt*& statement, const char* sql) {
    if (statement) return true;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK;
}

void FailWith(sqlite3_context* context, Trail& t, int code, sqlite3_stmt* running) {
    const QByteArray message = sqlite3_errmsg(t.db);
    if (running) sqlite3_reset(running);
    sqlite3_result_error(context, message.constData(), int(message.size()));
    sqlite3_result_error_code(context, code);
}

// audit_write(kind, table, key, pid, patient name, action, time, name, old, new, name, old, new, …):
// appends the row of one insert ('I'), change ('U') or deletion ('D') of a record, with the fields
// it changed as [name, old, new], in column order; a change that changed nothing writes nothing. A
// name starting with "!" is a secret: only the fact of its change is written. The trigger runs it
// inside the changing statement, which holds the file's write lock: the newest row it chains to is
// the file's, whichever workstation wrote it.
void WriteFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Trail& t = *static_cast<Trail*>(sqlite3_user_data(context));
    if (argc < 7 || (argc - 7) % 3 != 0 || sqlite3_value_bytes(argv[0]) != 1) {
        sqlite3_result_error(context, "audit_write: wrong arguments", -1);
        return;
    }
    const char kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))[0];
    QByteArray& json = t.changes;
    json.clear();
    json += '[';
    bool changed = false;
    for (int i = 7; i < argc; i += 3) {
        const char* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        qsizetype length = sqlite3_value_bytes(argv[i]);
        const bool secret = length > 0 && name[0] == '!';
        if (secret) ++name, --length;
        sqlite3_value* before = argv[i + 1];
        sqlite3_value* after = argv[i + 2];
        if (kind == 'U' ? SameValue(before, after)
                        : sqlite3_value_type(kind == 'I' ? after : before) == SQLITE_NULL)
            continue;
        if (secret && kind != 'U') continue;
        if (changed) json += ',';
        changed = true;
        json += '[';
        AppendJsonString(json, name, length);
        if (secret) {
            json += ",\"\",";
            AppendJsonString(json, kAuditChanged, qsizetype(strlen(kAuditChanged)));
        } else {
            json += ',';
            AppendJson(json, before);
            json += ',';
            AppendJson(json, after);
        }
        json += ']';
    }
    json += ']';
    if (kind == 'U' && !changed) {
        sqlite3_result_null(context);
        return;
    }

    if (!t.actorKnown) {
        if (!Prepared(t.db, t.actor, "SELECT uid, uname, ws FROM temp.audit_actor LIMIT 1"))
            return FailWith(context, t, sqlite3_extended_errcode(t.db), nullptr);
        const int rc = sqlite3_step(t.actor);
        if (rc == SQLITE_ROW) {
            t.uid = sqlite3_value_dup(sqlite3_column_value(t.actor, 0));
            t.uname = sqlite3_value_dup(sqlite3_column_value(t.actor, 1));
            t.ws = sqlite3_value_dup(sqlite3_column_value(t.actor, 2));
        } else if (rc != SQLITE_DONE) {
            return FailWith(context, t, rc, t.actor);
        }
        sqlite3_reset(t.actor);
        t.actorKnown = true;
    }

    // One statement appends the row: the newest row's key and digest are read by the same
    // statement that writes the next, inside the changing statement's write lock. A single row of
    // VALUES, so that the engine neither buffers the row nor keeps a statement journal for it.
    if (!Prepared(t.db, t.append,
                  "INSERT INTO main.audit(aid,adat,auid,auname,aws,atable,akey,apid,apname,aaction,achanges,ahash) "
                  "VALUES((SELECT COALESCE(max(aid),0)+1 FROM main.audit),?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,"
                  "audit_digest((SELECT ahash FROM main.audit ORDER BY aid DESC LIMIT 1),"
                  "(SELECT COALESCE(max(aid),0)+1 FROM main.audit),?1,?2,?3,?4,?5,?6,?7,?8,?9,?10))"))
        return FailWith(context, t, sqlite3_extended_errcode(t.db), nullptr);
    sqlite3_stmt* s = t.append;
    sqlite3_bind_value(s, 1, argv[6]);
    const auto bindActor = [s](int index, sqlite3_value* v) {
        if (v) sqlite3_bind_value(s, index, v);
        else sqlite3_bind_null(s, index);
    };
    bindActor(2, t.uid);
    bindActor(3, t.uname);
    bindActor(4, t.ws);
    for (int i = 1; i <= 5; ++i) sqlite3_bind_value(s, 4 + i, argv[i]);  // table … action
    sqlite3_bind_text64(s, 10, json.constData(), sqlite3_uint64(json.size()), SQLITE_STATIC, SQLITE_UTF8);
    // The row the changing statement inserted stays the connection's last one.
    const sqlite3_int64 lastInsert = sqlite3_last_insert_rowid(t.db);
    const int rc = sqlite3_step(s);
    sqlite3_set_last_insert_rowid(t.db, lastInsert);
    if (rc != SQLITE_DONE) return FailWith(context, t, rc, s);
    sqlite3_reset(s);
    sqlite3_result_null(context);
}

// audit_digest(previous digest, aid, adat, auid, auname, aws, atable, akey, apid, apname, aaction,
// achanges): a row's digest, over the same text the chain check builds in SQL: the previous
// digest and the fields as || writes them (nulls as nothing), the time to the second, joined by
// the unit separator.
void DigestFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Trail& t = *static_cast<Trail*>(sqlite3_user_data(context));
    if (argc != 12) {
        sqlite3_result_error(context, "audit_digest: wrong arguments", -1);
        return;
    }
    QByteArray& source = t.source;
    source.clear();
    AppendDigestText(source, argv[0]);
    source += '\x1f';
    AppendDigestText(source, argv[1]);
    source += '\x1f';
    if (sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const double seconds = sqlite3_value_double(argv[2]) * 86400;  // round() as SQL's
        AppendInteger(source, seconds >= 0 ? qint64(seconds + 0.5) : -qint64(-seconds + 0.5));
    }
    for (int i = 3; i < argc; ++i) {
        source += '\x1f';
        AppendDigestText(source, argv[i]);
    }
    const QByteArray digest = t.Sha256Hex(source);
    sqlite3_result_text(context, digest.constData(), int(digest.size()), SQLITE_TRANSIENT);
}

void Sha256Function(sqlite3_context* context, int, sqlite3_value** argv) {
    const QByteArray bytes(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                           sqlite3_value_bytes(argv[0]));
    const QByteArray hex = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    sqlite3_result_text(context, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

}  // namespace

AuditKeptReads* KeptAuditReads(sqlite3* db) {
    Trail* trail = db ? TrailOf(db) : nullptr;
    return trail ? &trail->reads : nullptr;
}

void EnableAudit(Database& db) {
    if (db.engine() != Engine::SQLite) return EnableServerAudit(db);
    sqlite3* handle = db.handle();
    sqlite3_create_function_v2(handle, "audit_sha256", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               Sha256Function, nullptr, nullptr, nullptr);
    // One writer per connection, kept when the schema upgrade enables the trail again.
    if (Trail* kept = TrailOf(handle)) {
        kept->ForgetActor();
    } else {
        auto* trail = new Trail(handle);
        sqlite3_create_function_v2(handle, "audit_digest", 12, SQLITE_UTF8, trail, DigestFunction, nullptr,
                                   nullptr, nullptr);
        sqlite3_create_function_v2(handle, "audit_write", -1, SQLITE_UTF8, trail, WriteFunction, nullptr,
                                   nullptr, ForgetTrail);
        QMutexLocker lock(&TrailsMutex());
        Trails().insert(handle, trail);
    }

    // The table lives in the file beside the records; a workstation that cannot create it (a file
    // opened read-only) writes nothing anyway, and the triggers then fail any change.
    try {
        db.ExecNative(QString::fromLatin1(kCreateTable));
        db.ExecNative(QStringLiteral("CREATE INDEX IF NOT EXISTS audit_apid ON audit (apid)"));
    } catch (const DbError&) {
    }
    db.ExecNative(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS audit_actor (uid INTEGER, uname TEXT, ws TEXT)"));
    if (db.QueryNative(QStringLiteral("SELECT count(*) FROM temp.audit_actor")).Value(0, 0).toInt() == 0)
        db.ExecNative(QStringLiteral("INSERT INTO temp.audit_actor VALUES (NULL, '', ?)"),
                      {QSysInfo::machineHostName()});

    const QStringList tables = db.Tables();
    for (const AuditedTable& t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        if (!tables.contains(table, Qt::CaseInsensitive)) continue;
        const QStringList columns = db.Columns(table);
        for (const char kind : {'I', 'U', 'D'}) {
            // Made anew each time, so that columns an upgrade added are watched too.
            db.ExecNative("DROP TRIGGER IF EXISTS temp.audit_" + table + u'_' + QChar::fromLatin1(kind));
            db.ExecNative(TriggerStatement(t, columns, kind));
        }
    }
}

void SetAuditActor(Database& db, int userId, const QString& userName, const QString& workstation) {
    if (db.engine() != Engine::SQLite) return SetServerAuditActor(db, userId, userName, workstation);
    db.ExecNative(QStringLiteral("UPDATE temp.audit_actor SET uid=?, uname=?, ws=?"),
                  {userId, userName, workstation});
    if (Trail* trail = TrailOf(db.handle())) trail->ForgetActor();
}

qint64 FirstBrokenAuditRow(Database& db) {
    if (db.engine() != Engine::SQLite) return FirstBrokenServerAuditRow(db);
    const Rows rows =
        db.QueryNative("SELECT aid FROM (SELECT a.aid, a.ahash, " +
                       DigestSource(QStringLiteral("COALESCE(LAG(a.ahash) OVER (ORDER BY a.aid),'')"),
                                    QStringLiteral("a.")) +
                       " AS digest FROM main.audit a) WHERE ahash IS NOT digest ORDER BY aid LIMIT 1");
    return rows.Count() == 0 ? 0 : rows.Value(0, 0).toLongLong();
}

void WriteAuditEvent(Database& db, const QString& table, qint64 key, qint64 pid, const QString& action) {
    if (db.engine() != Engine::SQLite) return WriteServerAuditEvent(db, table, key, pid, action);
    db.ExecNative(
        AppendStatement(QStringLiteral(
            "SELECT ? AS atable, ? AS akey, ? AS apid, (SELECT p.pname FROM main.pac p WHERE p.pid=?) "
            "AS apname, ? AS aaction, '[]' AS achanges")),
        {table, key, pid == 0 ? QVariant() : QVariant(pid), pid, action});
}
}  // namespace orvex
