#include "core/db/JetSql.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <vector>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/JetLexer.h"
#include "core/db/JetTranslator.h"

namespace orvex {
namespace jet {

QString Translator::Run() {
    m_out.reserve(m_sql.size() + 16);
    const qsizetype first = NextSignificant(0);
    const QStringView verb = first < Size() ? View(first) : QStringView();
    const bool update = Is(verb, "update");
    const bool create = Is(verb, "create") && IsWordAt(NextSignificant(first + 1), "table");
    const bool alter = Is(verb, "alter");
    if (create || alter) return Definition(alter);
    if (m_server) PlanServer(Is(verb, "select"));
    bool inSet = false;
    bool assignmentStart = false;
    int depth = 0;
    for (qsizetype i = 0; i < Size(); ++i) {
        const Token& t = m_tokens[size_t(i)];
        if (t.kind == Kind::Punct) {
            const QChar c = m_sql[t.begin];
            if (c == u'(') ++depth;
            if (c == u')') --depth;
            if (inSet && depth == 0 && c == u',') assignmentStart = true;
        } else if (update && depth == 0 && t.kind == Kind::Word) {
            if (Is(View(i), "set")) {
                Emit(i);
                inSet = assignmentStart = true;
                continue;
            }
            if (Is(View(i), "where")) inSet = false;
        }
        if (assignmentStart && t.kind != Kind::Space &&
            !(t.kind == Kind::Punct && m_sql[t.begin] == u',')) {
            assignmentStart = false;
            // "pac.uid=5" on the left of SET: SQLite takes no table there.
            if (IsName(i) && IsPunct(i + 1, u'.') && IsName(i + 2) &&
                IsPunct(NextSignificant(i + 3), u'=')) {
                i += 2;
            }
        }
        EmitPlanned(i);
    }
    return m_out;
}

// Appends to the translation. Two marks that meet would open a comment for the engine, which
// the dialect does not know: "sum--12.5" is "sum minus minus 12.5", and read as a comment it
// would drop the WHERE after it. Two quoted pieces that meet ('a''b', "a""b") would be read as
// one. A blank keeps them apart.
void Translator::Append(QStringView piece) {
    if (!piece.isEmpty() && !m_out.isEmpty()) {
        const QChar last = m_out.back();
        const QChar first = piece.front();
        if ((last == u'-' && first == u'-') || (last == u'/' && first == u'*') ||
            (last == first && (first == u'\'' || first == u'"')))
            m_out += u' ';
        // The server reads a letter joined to a quoted text as its prefix: E'…' takes
        // backslash escapes (E'\'' OR 1=1 --' would end early), U&'…' code points.
        else if (m_server && first == u'\'' && (IsWordChar(last) || last == u'&'))
            m_out += u' ';
    }
    m_out += piece;
}

void Translator::Emit(qsizetype i) {
    const QStringView v = View(i);
    const Token& t = m_tokens[size_t(i)];
    // The engine would read "#x" as a parameter and the rest as SQL ("#x--#" comments out the
    // end of the statement), so anything between hash signs that is not a date is refused.
    if (t.kind == Kind::Date) {
        if (!t.closed)
            throw DbError(QStringLiteral("Дату в запиті не закрито знаком #: %1\n%2").arg(v, m_sql));
        const QString number = DateLiteral(v);
        if (number.isEmpty()) throw DbError(QStringLiteral("%1 у запиті не є датою.\n%2").arg(v, m_sql));
        Append(number);
        return;
    }
    if (!t.closed) {  // an unclosed text or name: left as it is for the engine to report
        Append(v);
        return;
    }
    switch (t.kind) {
        case Kind::Text:
            Append(TextLiteral(v));
            return;
        case Kind::Name:
            // The server keeps a quoted name's letter case, and the tables' names are lower
            // case; an alias keeps the case it is given.
            Append(NameLiteral(m_server && !IsWordAt(PreviousSignificant(i), "as")
                                   ? v.toString().toLower()
                                   : v.toString()));
            return;
        case Kind::Word:
            if (Is(v, "true"))
                Append(u"1");
            else if (Is(v, "false"))
                Append(u"0");
            else
                Append(v);
            return;
        default:
            Append(v);
            return;
    }
}

// CREATE TABLE and ALTER TABLE: Jet's column types become SQLite's, a counter key the
// autoincrementing rowid, text columns compare with NOCASE, and a NOT NULL column added to a
// table with rows gets a default (SQLite refuses it otherwise; a new truth column reads False).
QString Translator::Definition(bool alter) {
    int depth = 0;
    int place = -1;  // significant tokens since a column definition began; 1 is its type
    bool counter = false;
    bool text = false;
    bool hasDefault = false;
    qsizetype notNullEnd = -1;
    for (qsizetype i = 0; i < Size(); ++i) {
        const Token& t = m_tokens[size_t(i)];
        if (t.kind == Kind::Space) {
            Emit(i);
            continue;
        }
        const QStringView v = View(i);
        const int columnDepth = alter ? 0 : 1;
        if (t.kind == Kind::Punct && v[0] == u'(') {
            ++depth;
            if (depth == 1 && !alter) place = 0, counter = false;
            Emit(i);
            continue;
        }
        if (t.kind == Kind::Punct && v[0] == u')') {
            --depth;
            Emit(i);
            continue;
        }
        if (depth == columnDepth && t.kind == Kind::Punct && v[0] == u',') {
            place = 0, counter = false;
            Emit(i);
            continue;
        }
        if (alter && t.kind == Kind::Word && (Is(v, "add") || Is(v, "column"))) {
            place = 0, counter = false;
            Emit(i);
            continue;
        }
        if (t.kind == Kind::Word && Is(v, "default")) hasDefault = true;
        if (t.kind == Kind::Word && Is(v, "null") && i > 0 && IsWordAt(PreviousSignificant(i), "not"))
            notNullEnd = qsizetype(m_out.size()) + 4;
        if (place == 1 && depth == columnDepth && t.kind == Kind::Word) {
            if (const TypeName* type = FindType(v)) {
                counter = Is(v, "counter") || Is(v, "autoincrement");
                Append(QString::fromLatin1(m_server ? type->server : type->sqlite));
                // The server's counter is an identity column: never reused, as AUTOINCREMENT.
                if (m_server && counter) {
                    Append(u" GENERATED BY DEFAULT AS IDENTITY");
                    counter = false;
                }
                text = type->text;
                ++place;
                // "VARCHAR(200)": the collation goes after the length.
                qsizetype next = NextSignificant(i + 1);
                if (type->text && IsPunct(next, u'(')) {
                    while (next < Size() && !IsPunct(next, u')')) ++next;
                    for (qsizetype k = i + 1; k <= next && k < Size(); ++k) Emit(k);
                    i = next;
                }
                if (type->text) Append(m_server ? kServerCollation : u" COLLATE NOCASE");
                continue;
            }
        }
        if (counter && t.kind == Kind::Word && Is(v, "key")) {
            Emit(i);
            Append(u" AUTOINCREMENT");
            counter = false;
            ++place;
            continue;
        }
        if (place >= 0) ++place;
        Emit(i);
    }
    if (alter && notNullEnd >= 0 && !hasDefault)
        m_out.insert(notNullEnd, text ? QStringLiteral(" DEFAULT ''") : QStringLiteral(" DEFAULT 0"));
    return m_out;
}

void Translator::EmitPlanned(qsizetype i) {
    if (!m_server) {
        Emit(i);
        return;
    }
    if (const auto before = m_before.constFind(i); before != m_before.constEnd()) Append(*before);
    if (const auto replaced = m_replace.constFind(i); replaced != m_replace.constEnd())
        Append(*replaced);
    else
        Emit(i);
    if (const auto after = m_after.constFind(i); after != m_after.constEnd()) Append(*after);
}

}  // namespace jet

QString TranslateJetSql(const QString& jetSql) {
    return jet::Translator(jetSql, Engine::SQLite, nullptr).Run();
}

QString TranslateJetSql(const QString& jetSql, Engine target, const ServerSchema* schema) {
    return jet::Translator(jetSql, target, schema).Run();
}

QString JetSql(const QString& jetSql) {
    return JetSql(jetSql, Engine::SQLite);
}

QString JetSql(const QString& jetSql, Engine target, const ServerSchema* schema) {
    // Statements repeat with few variations (a number or a date spliced in); a bounded cache
    // keeps the tokenising off the patient list's every refresh. One per engine; the server's
    // tables are the program's on every server.
    static QMutex mutex;
    static QHash<QString, QString> caches[2];
    QHash<QString, QString>& cache = caches[target == Engine::PostgreSQL ? 1 : 0];
    constexpr qsizetype kMaxEntries = 4000;
    {
        const QMutexLocker lock(&mutex);
        const auto found = cache.constFind(jetSql);
        if (found != cache.constEnd()) return *found;
    }
    QString translated = TranslateJetSql(jetSql, target, schema);
    const QMutexLocker lock(&mutex);
    if (cache.size() >= kMaxEntries) cache.clear();
    cache.insert(jetSql, translated);
    return translated;
}

}  // namespace orvex
