// The trail on the server engine. The database writes it itself: a PL/pgSQL trigger per audited
// table builds the changed fields in the same compact JSON the embedded engine's writer builds, and
// one function appends the row with the same SHA-256 over the same text, so a trail moved between
// the engines checks intact on either.

#include <QCryptographicHash>
#include <QSysInfo>
#include <QTimeZone>

#include "core/Errors.h"
#include "core/db/Audit.h"
#include "core/db/AuditKept.h"
#include "core/db/Database.h"

namespace orvex {
namespace {

// The advisory lock that serialises the appends of every session: taken inside the writing
// transaction and held to its end, so the next writer reads the row this one committed.
constexpr qint64 kChainLock = 0x4F5258415544;  // "ORXAUD"
// The lock the installation of the triggers takes, so workstations starting together do not
// replace the functions under each other.
constexpr qint64 kInstallLock = 0x4F5258494E53;  // "ORXINS"

// The table (as a new database's schema makes it, for one that lost it), then each value's JSON as
// Qt's compact writer gives it: texts escaped as Qt escapes them (a leading byte
// order mark dropped), numbers in the shortest form that reads back the same, whole numbers up to
// 2^53 without a point, otherwise the shorter of the plain and the exponent form (the plain one
// when they are as long), exponents of at least two digits.
const char* const kHelpers = R"SQL(
CREATE TABLE IF NOT EXISTS audit (
    aid INTEGER PRIMARY KEY, adat datetime, auid INTEGER, auname VARCHAR(50) COLLATE "uk-UA-u-ks-level2",
    aws VARCHAR(100) COLLATE "uk-UA-u-ks-level2", atable VARCHAR(20) COLLATE "uk-UA-u-ks-level2", akey INTEGER,
    apid INTEGER, apname VARCHAR(100) COLLATE "uk-UA-u-ks-level2", aaction VARCHAR(20) COLLATE "uk-UA-u-ks-level2",
    achanges TEXT, ahash VARCHAR(64)
)
;
CREATE INDEX IF NOT EXISTS audit_apid ON audit (apid)
;
CREATE OR REPLACE FUNCTION audit_json_text(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v IS NULL THEN 'null'
                WHEN substr(v, 1, 1) COLLATE "C" = chr(65279) THEN to_json(substr(v, 2))::text
                ELSE to_json(v)::text END
$f$
;
CREATE OR REPLACE FUNCTION audit_json_number(v double precision) RETURNS text LANGUAGE plpgsql IMMUTABLE
SET extra_float_digits = 1 AS $f$
DECLARE
    t text;
    m text;
    e integer := 0;
    digits text;
    point integer;
    sign text := '';
    plain text;
    exponent text;
BEGIN
    IF v IS NULL OR v = 'NaN'::float8 OR v = 'Infinity'::float8 OR v = '-Infinity'::float8 THEN
        RETURN 'null';
    END IF;
    IF v = trunc(v) AND abs(v) <= 9007199254740992 THEN
        RETURN (v::bigint)::text;
    END IF;
    t := v::text;
    IF left(t, 1) = '-' THEN
        sign := '-';
        t := substr(t, 2);
    END IF;
    m := split_part(t, 'e', 1);
    IF position('e' IN t) > 0 THEN
        e := split_part(t, 'e', 2)::integer;
    END IF;
    IF position('.' IN m) > 0 THEN
        point := position('.' IN m) - 1 + e;
        digits := replace(m, '.', '');
    ELSE
        point := length(m) + e;
        digits := m;
    END IF;
    WHILE length(digits) > 1 AND left(digits, 1) = '0' LOOP
        digits := substr(digits, 2);
        point := point - 1;
    END LOOP;
    digits := rtrim(digits, '0');
    IF digits = '' THEN
        RETURN '0';
    END IF;
    IF point <= 0 THEN
        plain := sign || '0.' || repeat('0', -point) || digits;
    ELSIF point >= length(digits) THEN
        plain := sign || digits || repeat('0', point - length(digits));
    ELSE
        plain := sign || left(digits, point) || '.' || substr(digits, point + 1);
    END IF;
    exponent := sign || left(digits, 1) || CASE WHEN length(digits) > 1 THEN '.' || substr(digits, 2) ELSE '' END
        || 'e' || CASE WHEN point - 1 < 0 THEN '-' ELSE '+' END
        || CASE WHEN abs(point - 1) < 10 THEN '0' ELSE '' END || abs(point - 1)::text;
    RETURN CASE WHEN length(exponent) < length(plain) THEN exponent ELSE plain END;
END
$f$
;
CREATE OR REPLACE FUNCTION audit_json_integer(v bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v IS NULL THEN 'null'
                WHEN abs(v) <= 9007199254740992 THEN v::text
                ELSE audit_json_number(v::double precision) END
$f$
;
CREATE OR REPLACE FUNCTION audit_json_bytes(v bytea) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v IS NULL THEN 'null' ELSE '"<' || octet_length(v) || ' B>"' END
$f$
;
CREATE OR REPLACE FUNCTION audit_digest(prev text, aid bigint, adat double precision, auid bigint, auname text,
                                        aws text, atable text, akey bigint, apid bigint, apname text,
                                        aaction text, achanges text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT encode(sha256(convert_to(
        coalesce(prev, '') || chr(31) || coalesce(aid::text, '') || chr(31) ||
        coalesce((CASE WHEN adat * 86400 >= 0 THEN floor(adat * 86400 + 0.5)
                       ELSE -floor(-adat * 86400 + 0.5) END)::bigint::text, '') || chr(31) ||
        coalesce(auid::text, '') || chr(31) || coalesce(auname, '') || chr(31) || coalesce(aws, '') || chr(31) ||
        coalesce(atable, '') || chr(31) || coalesce(akey::text, '') || chr(31) || coalesce(apid::text, '') ||
        chr(31) || coalesce(apname, '') || chr(31) || coalesce(aaction, '') || chr(31) || coalesce(achanges, ''),
        'UTF8')), 'hex')
$f$
;
CREATE OR REPLACE FUNCTION audit_append(t text, k bigint, p bigint, n text, act text, fields text[])
RETURNS void LANGUAGE plpgsql AS $f$
DECLARE
    id bigint;
    prev text;
    at double precision := (extract(epoch FROM clock_timestamp()::timestamp) / 86400 + 25569)::double precision;
    uid bigint := nullif(current_setting('orvex.audit_uid', true), '')::bigint;
    uname text := coalesce(current_setting('orvex.audit_uname', true), '');
    ws text := current_setting('orvex.audit_ws', true);
    changes text := '[' || array_to_string(fields, ',') || ']';
BEGIN
    PERFORM pg_advisory_xact_lock(%CHAIN%);
    SELECT a.aid, a.ahash INTO id, prev FROM audit a ORDER BY a.aid DESC LIMIT 1;
    id := coalesce(id, 0) + 1;
    INSERT INTO audit (aid, adat, auid, auname, aws, atable, akey, apid, apname, aaction, achanges, ahash)
    VALUES (id, at, uid, uname, ws, t, k, p, n, act, changes,
            audit_digest(prev, id, at, uid, uname, ws, t, k, p, n, act, changes));
END
$f$
;
)SQL";

QString Quoted(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

struct ServerColumn {
    QString name;
    QString type;  // the base type's name: int4, float8, varchar, bytea, …
};

QList<ServerColumn> ColumnsOf(Database& db, const QString& table) {
    const Rows rows = db.QueryNative(
        QStringLiteral("SELECT a.attname, coalesce(b.typname, t.typname) FROM pg_attribute a "
                       "JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_type b ON t.typtype = 'd' AND b.oid = t.typbasetype "
                       "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {Quoted(table)});
    QList<ServerColumn> columns;
    for (int r = 0; r < rows.Count(); ++r) columns.append({rows.Value(r, 0).toString(), rows.Value(r, 1).toString()});
    return columns;
}

enum class ValueKind { Text, Number, Integer, Bytes };

ValueKind KindOf(const QString& type) {
    if (type == u"int2" || type == u"int4" || type == u"int8") return ValueKind::Integer;
    if (type == u"float4" || type == u"float8" || type == u"numeric") return ValueKind::Number;
    if (type == u"bytea") return ValueKind::Bytes;
    return ValueKind::Text;
}

QString Json(ValueKind kind, const QString& value) {
    switch (kind) {
        case ValueKind::Number: return "audit_json_number(" + value + ")";
        case ValueKind::Integer: return "audit_json_integer(" + value + ")";
        case ValueKind::Bytes: return "audit_json_bytes(" + value + ")";
        case ValueKind::Text: break;
    }
    return "audit_json_text(" + value + ")";
}

// Whether a change leaves the value as a reader sees it, as the embedded engine's writer decides:
// texts byte for byte (the case-blind collation would hide a letter retyped in the other case),
// no value and an empty text alike.
QString Differs(ValueKind kind, const QString& column) {
    const QString before = "OLD." + Quoted(column);
    const QString after = "NEW." + Quoted(column);
    if (kind == ValueKind::Text)
        return "coalesce(" + before + "::text, '') COLLATE \"C\" <> coalesce(" + after + "::text, '') COLLATE \"C\"";
    return before + " IS DISTINCT FROM " + after;
}

// A JSON string of a column's name, as a SQL text literal.
QString NameLiteral(const QString& column) {
    QString name = column;
    name.replace(u'\'', QStringLiteral("''"));
    return "'[\"" + name + "\",";
}

QString TrailFunction(const AuditedTable& t, const QList<ServerColumn>& columns) {
    const QString table = QString::fromLatin1(t.name);
    auto patientOf = [&t](const QString& row) {
        QString patient = QString::fromLatin1(t.patient);
        patient.replace(QStringLiteral("main."), QString()).replace(QStringLiteral("R."), row + u'.');
        return patient;
    };
    auto nameOf = [&table](const QString& row, const QString& patient) {
        if (table == u"pac") return row + ".pname::text";
        // A patient deleted before his visits keeps the name his last row was written with.
        return "coalesce((SELECT p.pname::text FROM pac p WHERE p.pid = " + patient +
               "), (SELECT a.apname::text FROM audit a WHERE a.apid = " + patient +
               " AND a.apname IS NOT NULL ORDER BY a.aid DESC LIMIT 1))";
    };
    auto append = [&](const QString& row, const char* action) {
        const QString patient = patientOf(row);
        return "        PERFORM audit_append('" + table + "', " + row + u'.' + Quoted(QString::fromLatin1(t.key)) +
               ", " + patient + ", " + nameOf(row, patient) + ", '" + QString::fromUtf8(action) + "', c);\n";
    };
    QString added, changed, deleted;
    for (const ServerColumn& column : columns) {
        const ValueKind kind = KindOf(column.type);
        const QString name = Quoted(column.name);
        const bool secret = column.name.compare(QString::fromLatin1(t.secret), Qt::CaseInsensitive) == 0;
        if (secret) {
            changed += "        IF " + Differs(kind, column.name) + " THEN c := c || (" + NameLiteral(column.name) +
                       "\"\",\"" + QString::fromUtf8(kAuditChanged) + "\"]')::text; END IF;\n";
            continue;
        }
        added += "        IF NEW." + name + " IS NOT NULL THEN c := c || (" + NameLiteral(column.name) + "null,' || " +
                 Json(kind, "NEW." + name) + " || ']'); END IF;\n";
        changed += "        IF " + Differs(kind, column.name) + " THEN c := c || (" + NameLiteral(column.name) + "' || " +
                   Json(kind, "OLD." + name) + " || ',' || " + Json(kind, "NEW." + name) + " || ']'); END IF;\n";
        deleted += "        IF OLD." + name + " IS NOT NULL THEN c := c || (" + NameLiteral(column.name) + "' || " +
                   Json(kind, "OLD." + name) + " || ',null]'); END IF;\n";
    }
    return "CREATE OR REPLACE FUNCTION audit_trail_" + table +
           "() RETURNS trigger LANGUAGE plpgsql AS $f$\nDECLARE\n    c text[] := '{}';\nBEGIN\n"
           "    IF TG_OP = 'INSERT' THEN\n" +
           added + append(QStringLiteral("NEW"), kAuditAdded) + "    ELSIF TG_OP = 'UPDATE' THEN\n" + changed +
           "        IF cardinality(c) = 0 THEN RETURN NULL; END IF;\n" + append(QStringLiteral("NEW"), kAuditChanged) +
           "    ELSE\n" + deleted + append(QStringLiteral("OLD"), kAuditDeleted) +
           "    END IF;\n    RETURN NULL;\nEND\n$f$";
}

// The statements that make the trail what this program writes, and a tag of them: a database whose
// functions carry the tag needs nothing done.
struct Installation {
    QStringList statements;
    QString tag;
    int triggers = 0;
};

Installation Planned(Database& db) {
    Installation plan;
    // One statement per call: each of the helpers ends with a line of its own ";".
    const QString helpers = QString::fromUtf8(kHelpers).replace(QStringLiteral("%CHAIN%"), QString::number(kChainLock));
    for (const QString& part : helpers.split(QStringLiteral("\n;\n"), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) plan.statements << part.trimmed();
    const QStringList tables = db.Tables();
    for (const AuditedTable& t : kAuditedTables) {
        const QString table = QString::fromLatin1(t.name);
        if (!tables.contains(table, Qt::CaseInsensitive)) continue;
        plan.statements << TrailFunction(t, ColumnsOf(db, table));
        plan.statements << "CREATE OR REPLACE TRIGGER audit_trail AFTER INSERT OR UPDATE OR DELETE ON " + Quoted(table) +
                               " FOR EACH ROW EXECUTE FUNCTION audit_trail_" + table + "()";
        ++plan.triggers;
    }
    plan.tag = QString::fromLatin1(
        QCryptographicHash::hash(plan.statements.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
    return plan;
}

bool Installed(Database& db, const Installation& plan) {
    const Rows rows = db.QueryNative(QStringLiteral(
        "SELECT (SELECT d.description FROM pg_proc p JOIN pg_description d ON d.objoid = p.oid "
        "AND d.classoid = 'pg_proc'::regclass WHERE p.proname = 'audit_append' "
        "AND p.pronamespace = current_schema()::regnamespace), "
        "(SELECT count(*) FROM pg_trigger g JOIN pg_class c ON c.oid = g.tgrelid WHERE g.tgname = 'audit_trail' "
        "AND g.tgenabled <> 'D' AND c.relnamespace = current_schema()::regnamespace), "
        "to_regclass('audit') IS NOT NULL"));
    return rows.Value(0, 0).toString() == plan.tag && rows.Value(0, 1).toInt() == plan.triggers &&
           rows.Value(0, 2).toBool();
}

}  // namespace

void EnableServerAudit(Database& db) {
    // The rows carry this workstation's name until the login says who works here; a session that
    // named its user keeps him when the upgrade installs the trail again.
    db.QueryNative(QStringLiteral("SELECT set_config('orvex.audit_uid', '', false), "
                                  "set_config('orvex.audit_uname', '', false), set_config('orvex.audit_ws', ?, false) "
                                  "WHERE coalesce(current_setting('orvex.audit_ws', true), '') = ''"),
                   {QSysInfo::machineHostName()});
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            db.QueryNative(QStringLiteral("SELECT set_config('TimeZone', ?, false)"), {QString::fromLatin1(zone)});
        } catch (const DbError&) {  // a zone the server does not know: its own stays
        }
    }

    Installation plan = Planned(db);
    if (Installed(db, plan)) return;
    db.ExecNative(QStringLiteral("BEGIN"));
    try {
        db.QueryNative(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kInstallLock));
        // Another workstation may have installed the same while this one waited.
        if (!Installed(db, plan)) {
            for (const QString& statement : std::as_const(plan.statements)) db.ExecNative(statement);
            db.ExecNative("COMMENT ON FUNCTION audit_append(text, bigint, bigint, text, text, text[]) IS '" + plan.tag +
                          u'\'');
        }
        db.ExecNative(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            db.ExecNative(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        throw;
    }
}

void SetServerAuditActor(Database& db, int userId, const QString& userName, const QString& workstation) {
    db.QueryNative(QStringLiteral("SELECT set_config('orvex.audit_uid', ?, false), set_config('orvex.audit_uname', ?, "
                                  "false), set_config('orvex.audit_ws', ?, false)"),
                   {QString::number(userId), userName, workstation});
}

qint64 FirstBrokenServerAuditRow(Database& db) {
    // Compared byte for byte: the column's collation ignores letter case.
    const Rows rows = db.QueryNative(QStringLiteral(
        "SELECT aid FROM (SELECT a.aid, a.ahash, audit_digest(lag(a.ahash) OVER (ORDER BY a.aid), a.aid, a.adat, a.auid, "
        "a.auname, a.aws, a.atable, a.akey, a.apid, a.apname, a.aaction, a.achanges) AS digest FROM audit a) x "
        "WHERE x.ahash::text COLLATE \"C\" IS DISTINCT FROM x.digest ORDER BY aid LIMIT 1"));
    return rows.Count() == 0 ? 0 : rows.Value(0, 0).toLongLong();
}

void WriteServerAuditEvent(Database& db, const QString& table, qint64 key, qint64 pid, const QString& action) {
    db.QueryNative(QStringLiteral("SELECT audit_append(?, ?, ?, (SELECT p.pname::text FROM pac p WHERE p.pid = ?), ?, "
                                  "'{}'::text[])"),
                   {table, key, pid == 0 ? QVariant() : QVariant(pid), pid, action});
}

}  // namespace orvex
