/*
 * Provides the helpers both move directions share: quoting names for SQL, reading bundled schema
 * text, creating the server schema, and the value rules for hashing rows from SQLite and from
 * PostgreSQL. Each value is reduced to a Kind tag and bytes, with numbers rendered through
 * NumberText, so a row read from either engine gives the same SHA-1 digest when its values agree.
 * ServerDigests and FileDigests produce sorted digest lists, and Compare throws MoveError on any
 * difference between two of them.
 */
#include "recovery/MoveEngines.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvex::recovery::moving {

// Prefers the result's own error text when a result is given, and falls back to the connection's
// last error otherwise.
QString ServerError(PGconn* conn, const PGresult* result) {
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    return QString::fromUtf8(text).trimmed();
}

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QByteArray Quoted(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return ('"' + quoted + '"').toUtf8();
}

QString ResourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw MoveError{QStringLiteral("Не знайдено опис бази даних: %1").arg(path)};
    return QString::fromUtf8(file.readAll());
}

// The statements a new server database starts from, without the first rows (they come from the file).
void CreateServerSchema(Server& server) {
    // Only collations that are missing get created, so running this again on a server that already
    // has them does not fail.
    const Result have = server.Query("SELECT collname FROM pg_collation WHERE collname IN ('uk-UA-u-ks-level2', 'uk-UA-x-icu')");
    QStringList existing;
    for (int r = 0; r < PQntuples(have.get()); ++r) existing << QString::fromUtf8(PQgetvalue(have.get(), r, 0));
    try {
        if (!existing.contains(QStringLiteral("uk-UA-u-ks-level2")))
            server.Exec("CREATE COLLATION \"uk-UA-u-ks-level2\" (provider = icu, locale = 'uk-UA-u-ks-level2', "
                        "deterministic = false)");
        if (!existing.contains(QStringLiteral("uk-UA-x-icu")))
            server.Exec("CREATE COLLATION \"uk-UA-x-icu\" (provider = icu, locale = 'uk-UA')");
    } catch (const MoveError& e) {
        throw MoveError{QStringLiteral("Сервер бази даних не може створити українське впорядкування тексту (потрібен "
                                       "PostgreSQL з ICU): %1")
                            .arg(e.text)};
    }
    server.Exec(ResourceText(QStringLiteral(":/recovery/install/schema-server.sql")).toUtf8());
}

// Hashes a one-byte kind tag, then the length as eight bytes, then the bytes themselves. The
// length keeps value boundaries apart, so "ab" followed by "c" hashes differently from "a"
// followed by "bc".
void AddValue(QCryptographicHash& hash, Kind kind, const QByteArray& bytes) {
    const char tag = char(kind);
    const qint64 size = bytes.size();
    hash.addData(QByteArrayView(&tag, 1));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(bytes);
}

// %.17g gives enough digits to round-trip any double, so 3 renders as "3" and 0.1 as
// "0.10000000000000001" on both sides.
QByteArray NumberText(double value) {
    char buffer[40];
    const int n = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return QByteArray(buffer, n);
}

// Succeeds only if strtod consumes the whole text without a range error and yields a finite value;
// "12abc", "" and "1e999" all fail.
bool ParseNumber(const QByteArray& text, double& value) {
    if (text.isEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.constData(), &end);
    return end == text.constData() + text.size() && errno == 0 && std::isfinite(value);
}

FileValue ReadFileValue(sqlite3_stmt* stmt, int column, bool numeric, const QString& table, const QString& name) {
    FileValue v;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return v;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // An integer or real stored in a non-numeric column falls through and is read as its text.
        if (numeric) {
            v.kind = Kind::Number;
            v.bytes = NumberText(sqlite3_column_double(stmt, column));
            return v;
        }
        break;
    case SQLITE_BLOB: {
        v.kind = Kind::Blob;
        const void* data = sqlite3_column_blob(stmt, column);
        v.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column));
        return v;
    }
    default:
        break;
    }
    // sqlite3_column_text converts any stored type to text; the byte count is taken after it, so
    // it measures that text.
    const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
    if (!numeric) {
        v.kind = Kind::Text;
        v.bytes = text;
        return v;
    }
    // A blank text in a numeric column counts as null.
    if (text.trimmed().isEmpty()) return v;
    double number = 0;
    if (!ParseNumber(text.trimmed(), number))
        throw MoveError{QStringLiteral("У таблиці %1 у стовпці %2 замість числа записано «%3».")
                            .arg(table, name, QString::fromUtf8(text))};
    v.kind = Kind::Number;
    v.bytes = NumberText(number);
    return v;
}

// Escapes the four characters that are special in COPY text format; for example, a tab inside a
// value becomes backslash-t, so it cannot split the field.
void AppendCopyText(QByteArray& line, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        // COPY text has no escape for a zero byte, so such a text stops the move.
        case '\0': throw MoveError{QStringLiteral("Текст із нульовим символом не можна записати на сервер.")};
        default: line += c;
        }
    }
}

// A server value (text result form) into the row's digest.
void AddServerValue(QCryptographicHash& hash, const PGresult* result, int row, int column, bool numeric) {
    if (PQgetisnull(result, row, column)) {
        AddValue(hash, Kind::Null, {});
        return;
    }
    const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    double number = 0;
    // A numeric value that parses is hashed through NumberText, so "42" and "42.0" give the same
    // digest; otherwise it is hashed as text.
    if (numeric && ParseNumber(text, number))
        AddValue(hash, Kind::Number, NumberText(number));
    else if (PQftype(result, column) == 17 && text.startsWith("\\x"))  // bytea in hex
        AddValue(hash, Kind::Blob, QByteArray::fromHex(text.mid(2)));
    else
        AddValue(hash, Kind::Text, text);
}

// Reads the whole table in one result and hashes each row as AddServerValue does, then sorts the
// digests.
RowDigests ServerDigests(Server& server, const QString& table, const Server::Columns& columns, const QStringList& names) {
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    const Result result = server.Query("SELECT " + list + " FROM " + Quoted(table));
    RowDigests digests;
    digests.reserve(size_t(PQntuples(result.get())));
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int c = 0; c < names.size(); ++c) AddServerValue(hash, result.get(), r, c, columns.numeric.value(names[c]));
        digests.push_back(hash.result());
    }
    std::sort(digests.begin(), digests.end());
    return digests;
}

// Reads the file table and hashes each row through ReadFileValue, the same decoding the
// server-bound copy uses, then sorts the digests.
RowDigests FileDigests(File& file, const QString& table, const QStringList& names, const QHash<QString, bool>& numeric) {
    QByteArray list;
    for (const QString& name : names) list += (list.isEmpty() ? "" : ", ") + Quoted(name);
    File::Statement s;
    file.Prepare(s, "SELECT " + list + " FROM " + Quoted(table));
    RowDigests digests;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int c = 0; c < names.size(); ++c) {
            const FileValue v = ReadFileValue(s.stmt, c, numeric.value(names[c]), table, names[c]);
            AddValue(hash, v.kind, v.bytes);
        }
        digests.push_back(hash.result());
    }
    if (rc != SQLITE_DONE) throw MoveError{file.Error()};
    std::sort(digests.begin(), digests.end());
    return digests;
}

// Compares the counts first so the message can give both numbers, then compares the sorted digests
// element by element.
void Compare(const QString& table, const RowDigests& source, const RowDigests& target) {
    if (source.size() != target.size())
        throw MoveError{QStringLiteral("Після перенесення в таблиці %1 інша кількість записів: було %2, стало %3.")
                            .arg(table)
                            .arg(source.size())
                            .arg(target.size())};
    if (source != target)
        throw MoveError{QStringLiteral("Після перенесення значення в таблиці %1 відрізняються від початкових.").arg(table)};
}

// The program's database is recognised by having both a pac and a users table; other tables are
// not checked.
bool IsProgramDatabase(const QStringList& tables) {
    return tables.contains(QStringLiteral("pac")) && tables.contains(QStringLiteral("users"));
}

}  // namespace orvex::recovery::moving
