#include "core/db/Audit.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <cstring>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/Money.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {
namespace {

// The audited tables: the key column, the patient a row belongs to (an expression over the row
// `R`), and the columns whose values are never written (only that they changed).
struct AuditedTable {
    const char* name;
    const char* key;
    const char* patient;
    const char* secret;
};

const AuditedTable kTables[] = {
    {"pac", "pid", "R.pid", ""},
    {"vidv", "vid", "R.pid", ""},
    {"zvit", "zid", "(SELECT v.pid FROM main.vidv v WHERE v.vid=R.vid)", ""},
    {"plan", "plid", "R.pid", ""},
    {"photos", "photoid", "R.pid", ""},
    {"payments", "payid", "R.pid", ""},
    {"napr", "nid", "R.npid", ""},
    {"nagad", "nagid", "NULLIF(R.pid,0)", ""},
    {"groups", "gid", "NULL", ""},
    {"users", "uid", "NULL", "upass"},
};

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
    QStringList diff{u'\'' + QString(QChar::fromLatin1(kind)) + u'\''};
    for (const QString& column : columns) {
        const bool secret = column.compare(QString::fromLatin1(t.secret), Qt::CaseInsensitive) == 0;
        diff << u'\'' + QString(secret ? QStringLiteral("!") : QString()) + column + u'\'';
        diff << (kind == 'I' ? QStringLiteral("NULL") : "OLD.\"" + column + u'"');
        diff << (kind == 'D' ? QStringLiteral("NULL") : "NEW.\"" + column + u'"');
    }
    const char* action = kind == 'I' ? kAuditAdded : kind == 'U' ? kAuditChanged : kAuditDeleted;
    const QString values = "SELECT '" + table + "' AS atable, " + row + ".\"" + QString::fromLatin1(t.key) +
                           "\" AS akey, " + patient + " AS apid, " + name + " AS apname, '" +
                           QString::fromUtf8(action) + "' AS aaction, audit_diff(" + diff.join(u',') +
                           ") AS achanges";
    const QString event = kind == 'I'   ? QStringLiteral("INSERT")
                          : kind == 'U' ? QStringLiteral("UPDATE")
                                        : QStringLiteral("DELETE");
    return "CREATE TEMP TRIGGER audit_" + table + u'_' + QChar::fromLatin1(kind) + " AFTER " + event +
           " ON main." + table + " BEGIN " + AppendStatement(values) + "; END";
}

QString ValueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return QString::number(sqlite3_value_double(v), 'g', 17);
        case SQLITE_BLOB:
            return QStringLiteral("<%1 B>").arg(sqlite3_value_bytes(v));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
    }
}

QJsonValue JsonOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return QJsonValue::Null;
        case SQLITE_INTEGER:
            return QJsonValue(double(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QJsonValue(sqlite3_value_double(v));
        default:
            return QJsonValue(ValueText(v));
    }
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

// audit_diff(kind, name, old, new, name, old, new, …): the changed fields as a JSON array of
// [name, old, new], in column order; null for a change that changed nothing. A name starting with
// "!" is a secret: only the fact of its change is written.
void DiffFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 1 || (argc - 1) % 3 != 0 || sqlite3_value_bytes(argv[0]) != 1) {
        sqlite3_result_error(context, "audit_diff: wrong arguments", -1);
        return;
    }
    const char kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))[0];
    QJsonArray changes;
    for (int i = 1; i < argc; i += 3) {
        QString name = ValueText(argv[i]);
        const bool secret = name.startsWith(u'!');
        if (secret) name.remove(0, 1);
        sqlite3_value* before = argv[i + 1];
        sqlite3_value* after = argv[i + 2];
        if (kind == 'U' ? SameValue(before, after)
                        : sqlite3_value_type(kind == 'I' ? after : before) == SQLITE_NULL)
            continue;
        if (secret) {
            if (kind == 'U') changes.append(QJsonArray{name, QString(), QString::fromUtf8(kAuditChanged)});
        } else {
            changes.append(QJsonArray{name, JsonOf(before), JsonOf(after)});
        }
    }
    if (kind == 'U' && changes.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray text = QJsonDocument(changes).toJson(QJsonDocument::Compact);
    sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

void Sha256Function(sqlite3_context* context, int, sqlite3_value** argv) {
    const QByteArray bytes(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                           sqlite3_value_bytes(argv[0]));
    const QByteArray hex = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    sqlite3_result_text(context, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

// Shows a stored value as the windows show it, by the column's declared type. The program's tables
// keep their columns' types, so they are read once per process; a column not known yet (an
// upgrade added it) reads its table's again.
class ValueFormats {
public:
    explicit ValueFormats(Database& db) : m_db(db) {}

    QString Text(const QString& table, const QString& column, const QString& stored) {
        if (stored.isEmpty()) return stored;
        bool number = false;
        const double value = stored.toDouble(&number);
        if (!number) return stored;
        const QString type = Type(table, column.toLower());
        if (type == u"DATETIME") return DateTimeText(value);
        if (type == u"CURRENCY") return MoneyText(Money::fromDouble(value));
        if (type == u"BIT") return value != 0 ? QStringLiteral("так") : QStringLiteral("ні");
        return stored;
    }

private:
    QString Type(const QString& table, const QString& column) {
        static QHash<QString, QHash<QString, QString>> known;
        auto it = known.find(table);
        if (it == known.end() || (!it->contains(column) && !m_reread.contains(table))) {
            m_reread << table;
            QHash<QString, QString> types;
            const Rows rows =
                m_db.QueryNative(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
            for (int r = 0; r < rows.Count(); ++r)
                types.insert(rows.Value(r, 0).toString().toLower(),
                             rows.Value(r, 1).toString().section(u'(', 0, 0).trimmed().toUpper());
            it = known.insert(table, types);
        }
        return it->value(column);
    }

    Database& m_db;
    QStringList m_reread;
};

}  // namespace

QList<AuditKind> AuditKinds() {
    return {
        {QStringLiteral("pac"), QStringLiteral("Картка пацієнта")},
        {QStringLiteral("vidv"), QStringLiteral("Відвідування")},
        {QStringLiteral("zvit"), QStringLiteral("Пункти звіту відвідування")},
        {QStringLiteral("plan"), QStringLiteral("План лікування")},
        {QStringLiteral("photos"), QStringLiteral("Фотографії")},
        {QStringLiteral("payments"), QStringLiteral("Оплати")},
        {QStringLiteral("napr"), QStringLiteral("Назначення")},
        {QStringLiteral("nagad"), QStringLiteral("Нагадування")},
        {QStringLiteral("groups"), QStringLiteral("Групи")},
        {QStringLiteral("users"), QStringLiteral("Користувачі та права")},
        {QStringLiteral("audit"), QStringLiteral("Журнал змін")},
    };
}

QString AuditKindLabel(const QString& table) {
    for (const AuditKind& kind : AuditKinds())
        if (kind.table.compare(table, Qt::CaseInsensitive) == 0) return kind.label;
    return table;
}

Rows AuditPrintRows(const QList<AuditEntry>& entries) {
    Rows rows;
    rows.columns = QStringList{"n",       "when",   "user",  "workstation", "kind",
                               "patient", "action", "field", "before",      "after"};
    rows.types = QStringList(rows.columns.size(), QString());
    auto add = [&rows](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        rows.AddText(utf8.constData(), int(utf8.size()));
    };
    int n = 0;
    for (const AuditEntry& e : entries) {
        const QList<AuditField> fields = e.fields.isEmpty() ? QList<AuditField>{AuditField{}} : e.fields;
        for (const AuditField& f : fields) {
            add(QString::number(++n));
            add(e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
            add(e.userName);
            add(e.workstation);
            add(AuditKindLabel(e.table));
            add(e.patientName);
            add(e.action);
            add(f.name);
            add(f.before);
            add(f.after);
        }
    }
    return rows;
}

void EnableAudit(Database& db) {
    // The server's trail is its own triggers' work; this connection installs nothing there.
    if (db.engine() != Engine::SQLite) return;
    sqlite3* handle = db.handle();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "audit_diff", -1, flags, nullptr, DiffFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(handle, "audit_sha256", 1, flags, nullptr, Sha256Function, nullptr, nullptr,
                               nullptr);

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
    if (db.engine() != Engine::SQLite) return;
    db.ExecNative(QStringLiteral("UPDATE temp.audit_actor SET uid=?, uname=?, ws=?"),
                  {userId, userName, workstation});
}

qint64 FirstBrokenAuditRow(Database& db) {
    const Rows rows =
        db.QueryNative("SELECT aid FROM (SELECT a.aid, a.ahash, " +
                       DigestSource(QStringLiteral("COALESCE(LAG(a.ahash) OVER (ORDER BY a.aid),'')"),
                                    QStringLiteral("a.")) +
                       " AS digest FROM main.audit a) WHERE ahash IS NOT digest ORDER BY aid LIMIT 1");
    return rows.Count() == 0 ? 0 : rows.Value(0, 0).toLongLong();
}

void WriteAuditEvent(Database& db, const QString& table, qint64 key, qint64 pid, const QString& action) {
    db.ExecNative(
        AppendStatement(QStringLiteral(
            "SELECT ? AS atable, ? AS akey, ? AS apid, (SELECT p.pname FROM main.pac p WHERE p.pid=?) "
            "AS apname, ? AS aaction, '[]' AS achanges")),
        {table, key, pid == 0 ? QVariant() : QVariant(pid), pid, action});
}

namespace {

// Reads the trail's own compact form, [["name",value,value],…] with texts, numbers and nulls, in
// place: a card's history decodes thousands of these. False on anything else.
class ChangesReader {
public:
    explicit ChangesReader(const QString& text) : m_s(text), m_i(0) {}

    bool Read(QList<AuditField>& fields) {
        if (!Take(u'[')) return false;
        if (Take(u']')) return AtEnd();
        do {
            AuditField f;
            if (!Take(u'[') || !String(f.name) || !Take(u',') || !Value(f.before) || !Take(u',') ||
                !Value(f.after) || !Take(u']'))
                return false;
            fields.append(f);
        } while (Take(u','));
        return Take(u']') && AtEnd();
    }

private:
    bool AtEnd() const { return m_i == m_s.size(); }
    bool Take(char16_t c) {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool String(QString& out) {
        if (!Take(u'"')) return false;
        const qsizetype begin = m_i;
        while (m_i < m_s.size() && m_s[m_i] != u'"' && m_s[m_i] != u'\\') ++m_i;
        out = m_s.mid(begin, m_i - begin);
        while (m_i < m_s.size() && m_s[m_i] == u'\\') {  // escapes are rare: the slow way from here
            if (++m_i >= m_s.size()) return false;
            const QChar e = m_s[m_i++];
            switch (e.unicode()) {
                case u'n': out += u'\n'; break;
                case u'r': out += u'\r'; break;
                case u't': out += u'\t'; break;
                case u'b': out += u'\b'; break;
                case u'f': out += u'\f'; break;
                case u'u': {
                    if (m_i + 4 > m_s.size()) return false;
                    bool ok = false;
                    const ushort code = m_s.mid(m_i, 4).toUShort(&ok, 16);
                    if (!ok) return false;
                    out += QChar(code);
                    m_i += 4;
                    break;
                }
                default: out += e; break;
            }
            const qsizetype from = m_i;
            while (m_i < m_s.size() && m_s[m_i] != u'"' && m_s[m_i] != u'\\') ++m_i;
            out += m_s.mid(from, m_i - from);
        }
        return Take(u'"');
    }
    bool Value(QString& out) {
        if (m_i < m_s.size() && m_s[m_i] == u'"') return String(out);
        if (m_s.mid(m_i, 4) == u"null") {
            m_i += 4;
            out.clear();
            return true;
        }
        const qsizetype begin = m_i;
        while (m_i < m_s.size() && m_s[m_i] != u',' && m_s[m_i] != u']') ++m_i;
        bool ok = false;
        const double number = m_s.mid(begin, m_i - begin).toDouble(&ok);
        if (!ok) return false;
        out = QString::number(number, 'g', 17);
        return true;
    }

    const QString& m_s;
    qsizetype m_i;
};

}  // namespace

QList<AuditField> DecodeAuditChanges(const QString& changes) {
    QList<AuditField> fields;
    if (ChangesReader(changes).Read(fields)) return fields;
    fields.clear();
    auto text = [](const QJsonValue& v) {
        if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
        return v.toString();  // "" for null
    };
    const QJsonArray rows = QJsonDocument::fromJson(changes.toUtf8()).array();
    for (const QJsonValue& row : rows) {
        const QJsonArray triple = row.toArray();
        if (triple.size() == 3) fields.append({triple.at(0).toString(), text(triple.at(1)), text(triple.at(2))});
    }
    return fields;
}

Rows AuditRows(Database& db, const AuditFilter& filter) {
    QString sql = QStringLiteral(
        "SELECT aid, adat, auid, auname, aws, atable, akey, apid, apname, aaction, achanges FROM main.audit "
        "WHERE 1=1");
    QVariantList values;
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND adat>=?");
        values << DateTimeNumber(filter.from.date(), filter.from.time());
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" AND adat<=?");
        values << DateTimeNumber(filter.to.date(), filter.to.time());
    }
    if (!filter.userName.isEmpty()) {
        sql += QStringLiteral(" AND auname=?");
        values << filter.userName;
    }
    if (filter.pid != 0) {
        sql += QStringLiteral(" AND apid=?");
        values << filter.pid;
    }
    if (!filter.patientName.isEmpty()) {
        sql += QStringLiteral(" AND apname LIKE ? ESCAPE '\\'");
        QString part = filter.patientName;
        part.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        values << u'%' + part + u'%';
    }
    if (!filter.table.isEmpty()) {
        sql += QStringLiteral(" AND atable=?");
        values << filter.table;
    }
    sql += QStringLiteral(" ORDER BY aid DESC LIMIT ?");
    values << filter.limit;
    return db.QueryNative(sql, values);
}

QList<AuditEntry> AuditEntries(Database& db, const AuditFilter& filter) {
    const Rows rows = AuditRows(db, filter);
    ValueFormats formats(db);
    QList<AuditEntry> entries;
    entries.reserve(rows.Count());
    for (int r = 0; r < rows.Count(); ++r) {
        AuditEntry e;
        e.id = rows.Value(r, 0).toLongLong();
        e.when = DateTimeOfNumber(rows.Value(r, 1).toDouble());
        e.userId = rows.Value(r, 2).toInt();
        e.userName = rows.Value(r, 3).toString();
        e.workstation = rows.Value(r, 4).toString();
        e.table = rows.Value(r, 5).toString();
        e.key = rows.Value(r, 6).toLongLong();
        e.pid = rows.Value(r, 7).toLongLong();
        e.patientName = rows.Value(r, 8).toString();
        e.action = rows.Value(r, 9).toString();
        e.fields = DecodeAuditChanges(rows.Value(r, 10).toString());
        for (AuditField& f : e.fields) {
            f.before = formats.Text(e.table, f.name, f.before);
            f.after = formats.Text(e.table, f.name, f.after);
        }
        entries.append(e);
    }
    return entries;
}

}  // namespace orvex
