/*
 * Talks to a PostgreSQL server through libpq so that results look as the embedded engine would
 * give them. The ServerConnection constructor connects, fixes encoding, string quoting and float
 * digits, and creates two Ukrainian ICU collations under an advisory lock if missing. Execute
 * sends one statement with QVariant values bound as parameters; Exec and Query build on it, Query
 * turning the result into Rows whose value kinds and declared types follow the embedded engine.
 * Forget clears cached table types, union types and schema after definitions and scripts.
 * ServerListener runs its own session for notifications, advisory locks and session counts.
 */
#include "core/db/ServerConnection.h"

#include <libpq-fe.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "core/db/DateNumber.h"
#include "core/db/JetTranslator.h"

namespace orvex {
namespace {

// Built-in type ids as PQftype reports them, used to pick how Query parses each column and how
// Execute types bound values.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kFirstOrdinaryOid = 16384;

// The case-blind collation of the text columns and the plain one LIKE runs in.
const char* const kCollations[][2] = {
    {"uk-UA-u-ks-level2",
     "CREATE COLLATION \"uk-UA-u-ks-level2\" (provider = icu, locale = 'uk-UA-u-ks-level2', "
     "deterministic = false)"},
    {"uk-UA-x-icu", "CREATE COLLATION \"uk-UA-x-icu\" (provider = icu, locale = 'uk-UA')"},
};

// Discards server notices so libpq prints nothing for them.
void IgnoreNotice(void*, const char*) {}

// Server messages end in a newline, which trimmed removes.
QString ServerText(const char* text) {
    return QString::fromUtf8(text).trimmed();
}

// What a failure of the server means for the user.
QString Explain(const QString& sqlState, bool linkLost) {
    // A lost link outranks any SQL state; otherwise only disk full, missing privilege and the
    // connection class get a user text, and every other state gives an empty explanation.
    if (linkLost)
        return QStringLiteral("Зв'язок із сервером бази даних втрачено. Перевірте мережу й сервер і повторіть дію.");
    if (sqlState == u"53100") return QStringLiteral("На сервері бази даних закінчилося місце на диску.");
    if (sqlState == u"42501")
        return QStringLiteral("Користувачеві сервера бази даних бракує прав на цю дію.");
    if (sqlState.startsWith(u"08")) return QStringLiteral("Немає зв'язку з сервером бази даних.");
    return {};
}

// The declared type of a column as the embedded database declares it.
QString DeclaredType(const QString& type, const QString& formatted) {
    // Maps server type names, including datetime, currency and yesno, onto the embedded engine's
    // names; varchar keeps its length from the formatted type, so character varying(50) gives
    // VARCHAR(50), and any other name is upper-cased.
    if (type == u"datetime") return QStringLiteral("DATETIME");
    if (type == u"currency") return QStringLiteral("CURRENCY");
    if (type == u"yesno") return QStringLiteral("BIT");
    if (type == u"int2" || type == u"int4" || type == u"int8") return QStringLiteral("INTEGER");
    if (type == u"float4" || type == u"float8") return QStringLiteral("DOUBLE");
    if (type == u"text") return QStringLiteral("TEXT");
    if (type == u"varchar") {
        const qsizetype open = formatted.indexOf(u'(');
        return open < 0 ? QStringLiteral("VARCHAR") : QStringLiteral("VARCHAR") + formatted.mid(open);
    }
    return type.toUpper();
}

// The text before the first UNION outside parentheses, texts and names; empty without one.
QString FirstBranch(const QString& sql) {
    // A union the translator made a derived table, to order it by its normalised texts.
    const QString trimmed = sql.trimmed();
    if (trimmed.startsWith(jet::kDerivedUnionOpen)) {
        const QString inner = trimmed.mid(jet::kDerivedUnionOpen.size());
        const qsizetype close = inner.lastIndexOf(jet::kDerivedUnionClose);
        // Only when a closing marker follows is the inner text searched; otherwise the whole text
        // is scanned as it stands.
        if (close > 0) return FirstBranch(inner.left(close));
    }
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A quoted text or name is skipped to its closing quote, so a UNION inside it is not
        // counted; a doubled quote closes and at once reopens, so the text stays skipped.
        if (c == u'\'' || c == u'"') {
            for (++i; i < sql.size() && sql[i] != c; ++i) {
            }
            continue;
        }
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        // The word must stand alone at depth zero: "union" inside "reunion" or inside a subquery
        // does not split.
        if (depth == 0 && (c == u'U' || c == u'u') && sql.mid(i, 5).compare(u"union", Qt::CaseInsensitive) == 0 &&
            (i == 0 || !sql[i - 1].isLetterOrNumber()) && (i + 5 >= sql.size() || !sql[i + 5].isLetterOrNumber()))
            return sql.left(i);
    }
    return {};
}

// Judges by the first letters after trimming, without case, so only statements opening with
// CREATE, ALTER or DROP count.
bool IsDefinition(const QString& sql) {
    const QString start = sql.trimmed().left(6).toLower();
    return start.startsWith(u"create") || start.startsWith(u"alter") || start.startsWith(u"drop");
}

}  // namespace

struct ServerConnection::Result {
    // Owns the libpq result and clears it when the Result goes out of scope, including when Fail
    // throws.
    std::unique_ptr<PGresult, decltype(&PQclear)> get{nullptr, &PQclear};
};

ServerConnection::ServerConnection(const QString& conninfo) {
    // PQconnectdb returns null only when out of memory; any other failure comes back as a
    // connection in a bad state.
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    if (!m_conn) throw DbError(QStringLiteral("Не вдалося з'єднатися з сервером бази даних: бракує пам'яті."));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString text = ServerText(PQerrorMessage(m_conn));
        // A failed connection object still has to be freed with PQfinish.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(text, QStringLiteral("Не вдалося з'єднатися з сервером бази даних. Перевірте адресу сервера, "
                                           "назву бази даних, користувача й пароль."));
    }
    // The display name reads host:port/database as libpq resolved them.
    m_name = QStringLiteral("%1:%2/%3").arg(QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)),
                                              QString::fromUtf8(PQdb(m_conn)));
    PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
    try {
        // Texts go to the server and come back in UTF-8, and a backslash inside a quoted text is
        // just a backslash: with standard strings off, a typed \' would end the text early and
        // the rest of it would be read as SQL.
        if (PQsetClientEncoding(m_conn, "UTF8") != 0 ||
            qstrcmp(PQparameterStatus(m_conn, "client_encoding"), "UTF8") != 0)
            throw DbError(QStringLiteral("Сервер бази даних не приймає кодування UTF8 (client_encoding)."));
        try {
            Exec(QStringLiteral("SET standard_conforming_strings = on"));
        } catch (const DbError& e) {
            throw DbError(e.text(), QStringLiteral("Сервер бази даних не дозволяє увімкнути standard_conforming_strings; "
                                                   "працювати з ним небезпечно."));
        }
        // Checked again through the status libpq tracks, not only through the SET's success.
        if (qstrcmp(PQparameterStatus(m_conn, "standard_conforming_strings"), "on") != 0)
            throw DbError(QStringLiteral("Сервер бази даних не підтримує standard_conforming_strings=on; працювати з "
                                         "ним небезпечно."));
        // Numbers come back with every digit they hold: a day number read back is the one stored.
        Exec(QStringLiteral("SET extra_float_digits = 1"));
        EnsureCollations();
    } catch (...) {
        // A throwing constructor runs no destructor, so any failure after connecting closes the
        // session here before rethrowing.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

ServerConnection::~ServerConnection() {
    if (m_conn) PQfinish(m_conn);
}

void ServerConnection::EnsureCollations() {
    // Lists which of the two collations this session can see.
    const auto present = [this] {
        const Rows rows = Query(QStringLiteral("SELECT collname FROM pg_collation WHERE pg_collation_is_visible(oid) "
                                               "AND collname IN ('uk-UA-u-ks-level2', 'uk-UA-x-icu')"));
        QStringList names;
        for (int r = 0; r < rows.Count(); ++r) names << rows.Value(r, 0).toString();
        return names;
    };
    // With both present no lock is taken, the common case once they exist.
    if (present().size() == int(std::size(kCollations))) return;
    UnderSchemaLock([&] {
        const QStringList names = present();  // another workstation may have made them meanwhile
        for (const auto& [name, create] : kCollations) {
            if (names.contains(QString::fromLatin1(name))) continue;
            // Each missing collation is created on its own; a failure is rethrown with a hint, and
            // UnderSchemaLock releases the lock on the way out.
            try {
                Exec(QString::fromLatin1(create));
            } catch (const DbError& e) {
                throw DbError(e.text(),
                              QStringLiteral("На сервері бази даних немає порівняння тексту «%1» (українська мова, "
                                             "ICU), а створити його не вдалося. Потрібен PostgreSQL 15, зібраний з "
                                             "ICU, і право CREATE у схемі бази даних.")
                                  .arg(QString::fromLatin1(name)));
            }
        }
    });
}

// Runs work while holding a session-level advisory lock on one fixed key, so sessions changing the
// schema wait for one another.
void ServerConnection::UnderSchemaLock(const std::function<void()>& work) {
    constexpr qint64 kSchemaLock = 0x4F5258534348;  // "ORXSCH"
    Query(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kSchemaLock));
    try {
        work();
    } catch (...) {
        try {
            Query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLock));
        } catch (const DbError&) {
            // A lost connection has let go of its locks already.
        }
        throw;
    }
    Query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLock));
}

void ServerConnection::Fail(const QString& engineText, const QString& sqlState, const QString& shown) const {
    // Checked at failure time, so a dropped link yields the lost-connection explanation rather
    // than one keyed on the SQL state.
    const bool lost = PQstatus(m_conn) != CONNECTION_OK;
    // The failing statement, or the text the caller chose to show instead, follows the server's
    // message on a new line.
    throw DbError(shown.isEmpty() ? engineText : engineText + u'\n' + shown, Explain(sqlState, lost));
}

ServerConnection::Result ServerConnection::Execute(const QString& sql, const QVariantList& values,
                                                   const QString& shown) {
    if (!m_conn) throw DbError("Базу даних не відкрито.");
    const QByteArray text = sql.toUtf8();
    // The byte arrays live in storage for the whole call, because pointers keeps their data
    // addresses until PQexecParams returns.
    std::vector<QByteArray> storage(size_t(values.size()));
    std::vector<const char*> pointers(size_t(values.size()), nullptr);
    std::vector<int> lengths(size_t(values.size()), 0);
    std::vector<int> formats(size_t(values.size()), 0);
    std::vector<Oid> types(size_t(values.size()), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        const size_t k = size_t(i);
        // A null value keeps a null pointer, which libpq sends as SQL NULL, and type 0 leaves the
        // server to infer the type.
        if (value.isNull()) continue;
        QByteArray& bytes = storage[k];
        switch (value.typeId()) {
            case QMetaType::Bool:
                // Bool goes as text 1 or 0 with no declared type, so the server types it from
                // context.
                bytes = value.toBool() ? "1" : "0";
                break;
            // Reals, dates and times go as float8 text with 17 significant digits, enough to read
            // back the same double; dates and times become numbers through DateNumber, TimeNumber
            // and DateTimeNumber.
            case QMetaType::Double:
            case QMetaType::Float:
                bytes = QByteArray::number(value.toDouble(), 'g', 17);
                types[k] = kFloat8;
                break;
            case QMetaType::QDate:
                bytes = QByteArray::number(DateNumber(value.toDate()), 'g', 17);
                types[k] = kFloat8;
                break;
            case QMetaType::QTime:
                bytes = QByteArray::number(TimeNumber(value.toTime()), 'g', 17);
                types[k] = kFloat8;
                break;
            case QMetaType::QDateTime: {
                const QDateTime dt = value.toDateTime();
                bytes = QByteArray::number(DateTimeNumber(dt.date(), dt.time()), 'g', 17);
                types[k] = kFloat8;
                break;
            }
            case QMetaType::QByteArray:
                bytes = value.toByteArray();
                // Byte arrays go in binary format as bytea, so they need no escaping.
                formats[k] = 1;
                types[k] = kBytea;
                break;
            default:
                // Everything else, integers included, goes as untyped UTF-8 text.
                bytes = value.toString().toUtf8();
                break;
        }
        pointers[k] = bytes.constData();
        lengths[k] = int(bytes.size());
    }
    Result result;
    // Always the extended protocol: one statement per call, as the embedded engine allows.
    result.get.reset(PQexecParams(m_conn, text.constData(), int(values.size()), types.data(), pointers.data(),
                                  lengths.data(), formats.data(), 0));
    // A null result means libpq could not even send the statement, so the connection's message is
    // used and no SQL state is known.
    if (!result.get) Fail(ServerText(PQerrorMessage(m_conn)), {}, shown.isEmpty() ? sql : shown);
    const ExecStatusType status = PQresultStatus(result.get.get());
    // Only these two statuses count as success; any other, such as an empty query, is reported
    // with its SQL state.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail(ServerText(PQresultErrorMessage(result.get.get())),
             QString::fromLatin1(PQresultErrorField(result.get.get(), PG_DIAG_SQLSTATE)),
             shown.isEmpty() ? sql : shown);
    return result;
}

int ServerConnection::Exec(const QString& sql, const QVariantList& values, const QString& shown) {
    const Result result = Execute(sql, values, shown);
    // Any CREATE, ALTER or DROP makes the cached table types, union types and schema stale.
    if (IsDefinition(sql)) {
        Forget();
        // A new table's counter moves on past keys written explicitly, as the first tables' do.
        if (sql.trimmed().startsWith(u"create table", Qt::CaseInsensitive)) {
            try {
                Execute(QStringLiteral("SELECT orvex_watch_keys()"), {}, {});
            } catch (const DbError&) {  // a database the program did not make has no watcher
            }
        }
    }
    // A query run as a statement changes nothing, as on the embedded engine.
    if (PQresultStatus(result.get.get()) == PGRES_TUPLES_OK) return 0;
    // The affected row count comes from the command tag; PQcmdTuples gives an empty string when
    // there is none, which atoi reads as 0.
    return std::atoi(PQcmdTuples(result.get.get()));
}

void ServerConnection::RunScript(const QString& script) {
    if (!m_conn) throw DbError("Базу даних не відкрито.");
    // The simple protocol runs the statements of one call in one transaction: all or nothing.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_conn, script.toUtf8().constData()), &PQclear);
    // The caches are cleared before the status is checked, so they are dropped whether the script
    // succeeded or not.
    Forget();
    // PQexec returns the result of the last statement only, and only PGRES_COMMAND_OK passes.
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        const QString text = result ? ServerText(PQresultErrorMessage(result.get())) : ServerText(PQerrorMessage(m_conn));
        Fail(text, result ? QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QString(), {});
    }
}

void ServerConnection::Forget() {
    m_tableTypes.clear();
    m_unionTypes.clear();
    m_schemaRead = false;
}

// Caches per table id the declared types indexed by column number, so types[n] belongs to the
// column whose attnum is n and index 0 stays empty.
const QStringList& ServerConnection::TableTypes(unsigned table) {
    const auto found = m_tableTypes.constFind(table);
    if (found != m_tableTypes.constEnd()) return *found;
    const Rows rows = Query(QStringLiteral("SELECT a.attnum, t.typname, format_type(a.atttypid, a.atttypmod) "
                                           "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                                           "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
                            {qlonglong(table)});
    QStringList types;
    for (int r = 0; r < rows.Count(); ++r) {
        const int column = rows.Value(r, 0).toInt();
        while (types.size() <= column) types << QString();
        types[column] = DeclaredType(rows.Value(r, 1).toString(), rows.Value(r, 2).toString());
    }
    // The reference points into m_tableTypes and holds only until Forget clears it or another
    // insertion changes the hash.
    return *m_tableTypes.insert(table, types);
}

// Finds each result column's declared type from its source table column; columns without a source,
// such as expressions, are filled from the first UNION branch when the statement has one.
QStringList ServerConnection::DeclaredTypes(const void* data, const QString& sql) {
    const auto* result = static_cast<const PGresult*>(data);
    const int n = PQnfields(result);
    QStringList types;
    bool computed = false;
    for (int i = 0; i < n; ++i) {
        const Oid table = PQftable(result, i);
        const int column = PQftablecol(result, i);
        // The server's own catalogues (below its first ordinary object id) declare no program types;
        // reading their layout would read them again.
        if (table >= kFirstOrdinaryOid && column > 0) {
            types << TableTypes(table).value(column);
        } else {
            types << QString();
            computed = true;
        }
    }
    // When every column came from a table, no branch lookup is needed.
    if (!computed) return types;
    // The embedded engine declares the columns of a UNION as its first branch does.
    auto known = m_unionTypes.constFind(sql);
    // The branch lookup is cached per statement text, even as an empty list when there is no
    // branch or it fails to prepare, so each text is described at most once until Forget.
    if (known == m_unionTypes.constEnd()) {
        QStringList first;
        const QString branch = FirstBranch(sql);
        if (!branch.isEmpty()) {
            // Preparing the unnamed statement and describing it reads the branch's column sources
            // without running it.
            std::unique_ptr<PGresult, decltype(&PQclear)> prepared(
                PQprepare(m_conn, "", branch.toUtf8().constData(), 0, nullptr), &PQclear);
            if (prepared && PQresultStatus(prepared.get()) == PGRES_COMMAND_OK) {
                std::unique_ptr<PGresult, decltype(&PQclear)> described(PQdescribePrepared(m_conn, ""), &PQclear);
                if (described && PQresultStatus(described.get()) == PGRES_COMMAND_OK) {
                    for (int i = 0; i < PQnfields(described.get()); ++i) {
                        const Oid table = PQftable(described.get(), i);
                        const int column = PQftablecol(described.get(), i);
                        first << (table >= kFirstOrdinaryOid && column > 0 ? TableTypes(table).value(column)
                                                                            : QString());
                    }
                }
            }
        }
        known = m_unionTypes.insert(sql, first);
    }
    // Only columns still empty take the branch's type; a branch with fewer columns leaves the rest
    // empty.
    for (int i = 0; i < n && i < known->size(); ++i)
        if (types[i].isEmpty()) types[i] = known->at(i);
    return types;
}

Rows ServerConnection::Query(const QString& sql, const QVariantList& values, const QString& shown) {
    const Result result = Execute(sql, values, shown);
    const PGresult* r = result.get.get();
    Rows rows;
    const int n = PQnfields(r);
    rows.columns.reserve(n);
    for (int i = 0; i < n; ++i) rows.columns << QString::fromUtf8(PQfname(r, i));
    // Declared types are read before any rows are added, since the value kind of each numeric
    // column depends on them.
    rows.types = DeclaredTypes(r, sql);
    std::vector<Oid> oids(static_cast<size_t>(n));
    std::vector<bool> real(static_cast<size_t>(n));  // a whole number stays a real number, as in a DOUBLE column
    for (int i = 0; i < n; ++i) {
        oids[size_t(i)] = PQftype(r, i);
        real[size_t(i)] = rows.types[i] == u"DOUBLE";
    }
    const int count = PQntuples(r);
    for (int row = 0; row < count; ++row) {
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(r, row, i)) {
                rows.AddNull();
                continue;
            }
            const char* value = PQgetvalue(r, row, i);
            const int length = PQgetlength(r, row, i);
            switch (oids[size_t(i)]) {
                case kBool:
                    // Booleans arrive in text format as t or f and become integers 1 or 0.
                    rows.AddInteger(value[0] == 't' ? 1 : 0);
                    break;
                case kInt2:
                case kInt4:
                case kInt8:
                case kOid: {
                    qint64 number = 0;
                    // A text that fails to parse leaves number at 0.
                    std::from_chars(value, value + length, number);
                    rows.AddInteger(number);
                    break;
                }
                case kFloat4:
                case kFloat8:
                case kNumeric: {
                    // A whole value such as 12.0 below 9e15 in size becomes the integer 12 unless
                    // the column is declared DOUBLE; 12.5, infinities and NaN stay real.
                    double number = 0;
                    std::from_chars(value, value + length, number);
                    // The embedded engine keeps a whole number in a numeric column as an integer.
                    if (!real[size_t(i)] && std::isfinite(number) && std::abs(number) < 9e15 &&
                        number == std::trunc(number))
                        rows.AddInteger(qint64(number));
                    else
                        rows.AddReal(number);
                    break;
                }
                case kBytea: {
                    size_t size = 0;
                    // Text-format bytea arrives escaped; PQunescapeBytea decodes it into memory
                    // released with PQfreemem once AddBlob has copied the bytes.
                    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
                    rows.AddBlob(reinterpret_cast<const char*>(bytes), int(size));
                    PQfreemem(bytes);
                    break;
                }
                default:
                    // Every other server type keeps its text form as sent.
                    rows.AddText(value, length);
                    break;
            }
        }
    }
    return rows;
}

QStringList ServerConnection::Tables() {
    // In the order they were made, as the embedded engine lists them.
    const Rows rows = Query(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relnamespace = "
                                           "current_schema()::regnamespace AND c.relkind IN ('r', 'p') ORDER BY c.oid"));
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) names << rows.Value(i, 0).toString();
    return names;
}

// Matches the table name without case and lists its columns in attnum order, skipping dropped
// ones; an unknown table gives an empty list.
QStringList ServerConnection::Columns(const QString& table) {
    const Rows rows = Query(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                           "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN "
                                           "('r', 'p') AND lower(c.relname) = lower($1) AND a.attnum > 0 AND NOT "
                                           "a.attisdropped ORDER BY a.attnum"),
                            {table});
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) names << rows.Value(i, 0).toString();
    return names;
}

// Read once until Forget: names are lower-cased, and each table.column pair of datetime type or of
// a text-like type is recorded in dates or texts.
const ServerSchema& ServerConnection::Schema() {
    if (m_schemaRead) return m_schema;
    const Rows rows = Query(QStringLiteral(
        "SELECT c.relname, a.attname, t.typname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_type t ON t.oid = a.atttypid WHERE c.relnamespace = current_schema()::regnamespace AND "
        "c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
    m_schema = {};
    for (int r = 0; r < rows.Count(); ++r) {
        const QString table = rows.Value(r, 0).toString().toLower();
        const QString column = rows.Value(r, 1).toString().toLower();
        m_schema.columns[table] << column;
        if (rows.Value(r, 2).toString() == u"datetime") m_schema.dates.insert(table + u'.' + column);
        const QString type = rows.Value(r, 2).toString();
        if (type == u"varchar" || type == u"text" || type == u"bpchar") m_schema.texts.insert(table + u'.' + column);
    }
    m_schemaRead = true;
    return m_schema;
}

qint64 ServerConnection::LastInsertId() {
    // The session's last key drawn from a counter; none yet reads as the embedded engine's 0.
    try {
        const Rows rows = Query(QStringLiteral("SELECT lastval()"));
        return rows.Count() == 1 ? rows.Value(0, 0).toLongLong() : 0;
    } catch (const DbError&) {
        return 0;
    }
}

// Turns each ? outside quotes into $1, $2 and so on in order, so "a = ? AND b = '?'" becomes "a =
// $1 AND b = '?'"; an unclosed quote copies the rest of the text unchanged.
QString ServerConnection::PositionalMarks(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    int index = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u'?')
            out += u'$' + QString::number(++index);
        else
            out += c;
    }
    return out;
}

// ---- the network session ----

ServerListener::ServerListener(const QString& conninfo, const QString& name) {
    const QByteArray info = conninfo.toUtf8();
    const QByteArray application = name.toUtf8();
    // A pulled cable is noticed within a minute, not at the next change; the practice's own
    // settings in the connection string come after these and win. The application name and the
    // encoding are the program's.
    const char* const keywords[] = {"connect_timeout", "keepalives",      "keepalives_idle",  "keepalives_interval",
                                    "keepalives_count", "dbname",         "application_name", "client_encoding",
                                    nullptr};
    // Both arrays end in a null pointer, and each value lines up with its keyword by position.
    const char* const values[] = {"5", "1", "20", "10", "3", info.constData(), application.constData(), "UTF8",
                                  nullptr};
    // The connection string rides in dbname, which libpq expands because expand_dbname is 1.
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (!m_conn) throw DbError(QStringLiteral("Не вдалося з'єднатися з сервером бази даних: бракує пам'яті."));
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString text = ServerText(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(text, QStringLiteral("Немає зв'язку з сервером бази даних."));
    }
    PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
}

ServerListener::~ServerListener() {
    if (m_conn) PQfinish(m_conn);
}

bool ServerListener::Connected() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

int ServerListener::Socket() const {
    return m_conn ? PQsocket(m_conn) : -1;
}

int ServerListener::SessionPid() const {
    return m_conn ? PQbackendPID(m_conn) : 0;
}

// Single passes true exactly when it got rows, so together they accept either success status and
// reject everything else.
void ServerListener::Check(const void* data, bool tuples) const {
    const auto* result = static_cast<const PGresult*>(data);
    const ExecStatusType want = tuples ? PGRES_TUPLES_OK : PGRES_COMMAND_OK;
    if (result && PQresultStatus(result) == want) return;
    const QString text = result ? ServerText(PQresultErrorMessage(result)) : ServerText(PQerrorMessage(m_conn));
    const QString state = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    throw DbError(text, Explain(state, !Connected()));
}

// The first value of the one row a statement gives, its values passed as texts.
QString ServerListener::Single(const QString& sql, const QStringList& values) {
    if (!m_conn) throw DbError(QStringLiteral("Немає зв'язку з сервером бази даних."));
    // storage is reserved up front so push_back never reallocates and the pointers already taken
    // stay valid.
    std::vector<QByteArray> storage;
    std::vector<const char*> pointers;
    storage.reserve(size_t(values.size()));
    for (const QString& v : values) {
        storage.push_back(v.toUtf8());
        pointers.push_back(storage.back().constData());
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(m_conn, sql.toUtf8().constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                     nullptr, 0),
        &PQclear);
    const bool tuples = result && PQresultStatus(result.get()) == PGRES_TUPLES_OK;
    Check(result.get(), tuples);
    // A command, an empty result or a row without columns all give an empty string.
    if (!tuples || PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0) return {};
    return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

void ServerListener::Listen(const QString& channel) {
    // A channel is a name, quoted as the server quotes names.
    const QByteArray name = channel.toUtf8();
    // LISTEN takes no bind parameters, so the channel is escaped as an identifier;
    // PQescapeIdentifier returns null on failure.
    char* quoted = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
    if (!quoted) throw DbError(ServerText(PQerrorMessage(m_conn)), Explain({}, !Connected()));
    const QString sql = QStringLiteral("LISTEN ") + QString::fromUtf8(quoted);
    PQfreemem(quoted);
    Single(sql, {});
}

void ServerListener::Notify(const QString& channel, const QString& payload) {
    // pg_notify takes the channel as a plain value, so it is bound like any other parameter.
    Single(QStringLiteral("SELECT pg_notify($1, $2)"), {channel, payload});
}

QList<ServerListener::Notification> ServerListener::Receive() {
    // PQconsumeInput reads whatever the socket holds without blocking; its failure or a closed
    // link is reported as a lost connection.
    if (!m_conn || PQconsumeInput(m_conn) == 0 || PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(m_conn ? ServerText(PQerrorMessage(m_conn)) : QString(), Explain({}, true));
    QList<Notification> received;
    // Each notification is copied out and freed with PQfreemem, and the loop drains all that have
    // arrived.
    while (PGnotify* n = PQnotifies(m_conn)) {
        received.append({QString::fromUtf8(n->relname), QString::fromUtf8(n->extra), n->be_pid});
        PQfreemem(n);
    }
    return received;
}

bool ServerListener::TryLock(qint64 key) {
    // True only when the server's boolean comes back as t, that is when the lock was free or this
    // session already held it.
    return Single(QStringLiteral("SELECT pg_try_advisory_lock($1::bigint)"), {QString::number(key)}) == u"t";
}

void ServerListener::Unlock(qint64 key) {
    // Unlocking a key this session does not hold returns false on the server, which Single
    // discards.
    Single(QStringLiteral("SELECT pg_advisory_unlock($1::bigint)"), {QString::number(key)});
}

// Counts granted locks on the key held by other sessions in this database only, rebuilding each
// key from its two halves.
bool ServerListener::HeldElsewhere(qint64 key) {
    // A single 64-bit key is kept as its high half (classid) and low half (objid), objsubid 1.
    return Single(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
                                 "objsubid = 1 AND pid <> pg_backend_pid() AND database = (SELECT oid FROM "
                                 "pg_database WHERE datname = current_database()) AND "
                                 "(classid::bigint << 32 | objid::bigint) = $1::bigint"),
                  {QString::number(key)})
               .toInt() > 0;
}

// Counts other sessions on the same database that connected with the given application name, this
// session excluded.
int ServerListener::OtherSessions(const QString& name) {
    return Single(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                 "application_name = $1 AND pid <> pg_backend_pid()"),
                  {name})
        .toInt();
}

}  // namespace orvex
