/*
 * Reads the trail back for the windows and for printing. AuditRows builds one query from the
 * filter. On the embedded engine it runs through a statement kept prepared on the connection, and
 * on the server through an ordinary query. AuditEntries turns each row into an AuditEntry. It
 * decodes the stored changes with DecodeAuditChanges, which tries the fast ChangesReader before a
 * full JSON parse. It then shows each value according to its column's declared type, which
 * ValueFormats looks up. AuditPrintRows flattens entries into the printed table's columns.
 */
#include <sqlite3.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/Money.h"
#include "core/db/Audit.h"
#include "core/db/AuditKept.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/EngineErrors.h"

namespace orvex {
namespace {

// Shows a stored value as the windows show it, by the column's declared type. The program's tables
// keep their columns' types, so they are read once per process; a column not known yet (an
// upgrade added it) reads its table's again.
class ValueFormats {
public:
    explicit ValueFormats(Database& db) : m_db(db) {}

    // Empty text and text that does not parse as a number come back unchanged. Only a number is
    // converted, by the type of the lowercased column: DATETIME becomes date text, CURRENCY
    // becomes money, and BIT becomes the first word when nonzero and the second when zero. For
    // example, stored "1" in a BIT column gives the first word, while "abc" in any column stays
    // "abc".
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
    // The cache is static, so it outlives this object, but m_reread belongs to this object. A
    // table is queried again at most once for each ValueFormats, when a column is missing from the
    // cache. A second unknown column in the same table then reads as no type instead of triggering
    // another query.
    QString Type(const QString& table, const QString& column) {
        static QHash<QString, QHash<QString, QString>> known;
        auto it = known.find(table);
        if (it == known.end() || (!it->contains(column) && !m_reread.contains(table))) {
            m_reread << table;
            // The declared types of an empty result: the same on either engine. A table that is
            // gone (a row of a table an older program trailed) shows its values as stored.
            QHash<QString, QString> types;
            try {
                QString quoted = table;
                // Doubling any quote keeps the name a single quoted identifier.
                quoted.replace(u'"', QStringLiteral("\"\""));
                const Rows rows = m_db.QueryNative("SELECT * FROM \"" + quoted + "\" WHERE 1=0");
                // The declared type keeps only the part before a parenthesis, uppercased. For
                // example, "varchar(50)" is stored as "VARCHAR".
                for (int c = 0; c < rows.columns.size(); ++c)
                    types.insert(rows.columns[c].toLower(),
                                 rows.types.value(c).section(u'(', 0, 0).trimmed().toUpper());
            } catch (const DbError&) {
            }
            // Replaces any earlier entry for the table. On an error the entry is empty, so every
            // column of that table shows as stored.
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

// Matches ignore letter case, so "PAC" finds the same label as "pac".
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

namespace {

// Reads the trail's own compact form, [["name",value,value],…] with texts, numbers and nulls, in
// place: a card's history decodes thousands of these. False on anything else.
class ChangesReader {
public:
    explicit ChangesReader(const QString& text) : m_s(text), m_i(0) {}

    // An empty list "[]" succeeds with no fields. Each element must be exactly a name string
    // followed by two values. Nothing may follow the closing bracket, whitespace included, because
    // any space fails here and sends the caller to the JSON fallback.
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
    // A number is read up to the next comma or bracket and rewritten with 17 significant digits.
    // For example, "1e3" becomes "1000". The fallback path formats numbers the same way, so both
    // paths give the same text.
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

    // The reader refers to the caller's string and does not copy it, so that string must outlive
    // the reader.
    const QString& m_s;
    qsizetype m_i;
};

}  // namespace

QList<AuditField> DecodeAuditChanges(const QString& changes) {
    QList<AuditField> fields;
    // A failed fast read may already have appended some fields, so they are cleared before the
    // general parse.
    if (ChangesReader(changes).Read(fields)) return fields;
    fields.clear();
    auto text = [](const QJsonValue& v) {
        if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
        return v.toString();  // "" for null
    };
    // Text that is not a JSON array gives an empty array, and so no fields. Elements that are not
    // three-item arrays are skipped, not rejected.
    const QJsonArray rows = QJsonDocument::fromJson(changes.toUtf8()).array();
    for (const QJsonValue& row : rows) {
        const QJsonArray triple = row.toArray();
        if (triple.size() == 3) fields.append({triple.at(0).toString(), text(triple.at(1)), text(triple.at(2))});
    }
    return fields;
}

namespace {

// A card's history is read from a trail of millions of rows while the window waits: the statement
// for each set of filters stays prepared on the connection, and the rows go straight into the result.
Rows ReadKept(AuditKeptReads& t, int shape, const QString& sql, const QVariantList& values) {
    // The slot is chosen by the filter bitmask built in AuditRows, so it ranges from 0 to 63 and
    // fits the 64 slots. A slot is prepared the first time its shape is asked for and reused
    // afterwards.
    sqlite3_stmt*& s = t.statements[shape];
    if (!s) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(t.db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(t.db)) + u'\n' + sql,
                          ExplainEngineError(sqlite3_extended_errcode(t.db)));
        // The column names and types are recorded once, from whichever statement is prepared
        // first. Every shape selects the same eleven columns, so one list serves all of them.
        if (t.columns.isEmpty()) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                t.columns << QString::fromUtf8(sqlite3_column_name(s, i));
                t.types << QString::fromUtf8(sqlite3_column_decltype(s, i));
            }
        }
    }
    // Each call binds every placeholder again, in the order AuditRows appended them. The number of
    // values is fixed by the shape, so a value left over from an earlier call is always
    // overwritten.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        switch (v.typeId()) {
            case QMetaType::Double: sqlite3_bind_double(s, i + 1, v.toDouble()); break;
            case QMetaType::Int:
            case QMetaType::LongLong: sqlite3_bind_int64(s, i + 1, v.toLongLong()); break;
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                sqlite3_bind_text64(s, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                    SQLITE_UTF8);
            }
        }
    }
    Rows rows;
    rows.columns = t.columns;
    rows.types = t.types;
    const int n = int(t.columns.size());
    int rc;
    try {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(s, i)) {
                    case SQLITE_INTEGER: rows.AddInteger(sqlite3_column_int64(s, i)); break;
                    case SQLITE_FLOAT: rows.AddReal(sqlite3_column_double(s, i)); break;
                    case SQLITE_TEXT:
                        // As a blob: the same bytes, without the copy that adds a terminating zero.
                        rows.AddText(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
                        break;
                    case SQLITE_BLOB:
                        rows.AddBlob(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
                        break;
                    default: rows.AddNull(); break;
                }
            }
        }
    } catch (...) {
        // Resetting before rethrowing, for example when adding to the rows fails, leaves the kept
        // statement ready for the next call instead of halfway through a step.
        sqlite3_reset(s);
        throw;
    }
    if (rc != SQLITE_DONE) {
        // The message and code are taken before the reset, so the reset cannot change what is
        // reported.
        const QString message = QString::fromUtf8(sqlite3_errmsg(t.db));
        const int code = sqlite3_extended_errcode(t.db);
        sqlite3_reset(s);
        throw DbError(message + u'\n' + sql, ExplainEngineError(code));
    }
    // The statement is reset and not finalised, because it is kept on the connection for later
    // calls.
    sqlite3_reset(s);
    return rows;
}

}  // namespace

Rows AuditRows(Database& db, const AuditFilter& filter) {
    QString sql = QStringLiteral("SELECT aid, adat, auid, auname, aws, atable, akey, apid, apname, aaction, achanges FROM ") +
                  (db.engine() == Engine::SQLite ? QStringLiteral("main.audit") : QStringLiteral("audit")) +
                  QStringLiteral(" WHERE 1=1");
    QVariantList values;
    // One bit per filter, in the order they are added. For example, a start date together with a
    // patient key gives 1|8 = 9, so the same combination of filters always reuses the same kept
    // statement.
    int shape = 0;  // which filters the statement has
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND adat>=?");
        // Dates are compared as the numbers DateTimeNumber gives, which is the form adat is stored
        // in.
        values << DateTimeNumber(filter.from.date(), filter.from.time());
        shape |= 1;
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" AND adat<=?");
        values << DateTimeNumber(filter.to.date(), filter.to.time());
        shape |= 2;
    }
    if (!filter.userName.isEmpty()) {
        sql += QStringLiteral(" AND auname=?");
        values << filter.userName;
        shape |= 4;
    }
    if (filter.pid != 0) {
        sql += QStringLiteral(" AND apid=?");
        values << filter.pid;
        shape |= 8;
    }
    if (!filter.patientName.isEmpty()) {
        // The server refuses LIKE on its case-blind columns; ILIKE in the Ukrainian collation is
        // the same search.
        sql += db.engine() == Engine::SQLite ? QStringLiteral(" AND apname LIKE ? ESCAPE '\\'")
                                             : QStringLiteral(" AND apname COLLATE \"uk-UA-x-icu\" ILIKE ? ESCAPE '\\'");
        QString part = filter.patientName;
        // Backslash is escaped first so that the escapes added for % and _ are not doubled. For
        // example, "50%_a" becomes "50\%\_a" and is then searched as "%50\%\_a%".
        part.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        values << u'%' + part + u'%';
        shape |= 16;
    }
    if (!filter.table.isEmpty()) {
        sql += QStringLiteral(" AND atable=?");
        values << filter.table;
        shape |= 32;
    }
    // The limit is always the last placeholder, after the filters, matching the order of values.
    sql += QStringLiteral(" ORDER BY aid DESC LIMIT ?");
    values << filter.limit;
    // The kept path is used only when the embedded connection has a trail. Otherwise the same SQL
    // and values go through an ordinary query.
    if (db.engine() == Engine::SQLite)
        if (AuditKeptReads* kept = KeptAuditReads(db.handle())) return ReadKept(*kept, shape, sql, values);
    return db.QueryNative(sql, values);
}

QList<AuditEntry> AuditEntries(Database& db, const AuditFilter& filter) {
    const Rows rows = AuditRows(db, filter);
    // One formatter serves the whole call, so each table's types are read at most once here, or
    // twice when a column is new.
    ValueFormats formats(db);
    QList<AuditEntry> entries;
    entries.reserve(rows.Count());
    // Columns are read by position, in the order AuditRows selects them. A null user, key or
    // patient becomes 0.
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
