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

namespace orvex {
namespace {

using namespace jet;

// The collation of the server's text columns: case-blind, in Ukrainian order.
constexpr QStringView kServerCollation = u" COLLATE \"uk-UA-u-ks-level2\"";

// The server compares a column with every form of the apostrophe made the plain one.
const QString kServerApostrophes = QStringLiteral(", '\u2019\u02BC`', '''''''')");

class Translator {
public:
    Translator(const QString& sql, Engine target, const ServerSchema* schema)
        : m_sql(sql), m_tokens(Tokenise(sql)), m_server(target == Engine::PostgreSQL), m_schema(schema) {}

    QString Run() {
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

private:
    qsizetype Size() const { return qsizetype(m_tokens.size()); }
    QStringView View(qsizetype i) const {
        const Token& t = m_tokens[size_t(i)];
        return QStringView(m_sql).mid(t.begin, t.length);
    }
    qsizetype NextSignificant(qsizetype i) const {
        while (i < Size() && m_tokens[size_t(i)].kind == Kind::Space) ++i;
        return i;
    }
    bool IsName(qsizetype i) const {
        return i >= 0 && i < Size() &&
               (m_tokens[size_t(i)].kind == Kind::Word || m_tokens[size_t(i)].kind == Kind::Name);
    }
    bool IsPunct(qsizetype i, QChar c) const {
        return i >= 0 && i < Size() && m_tokens[size_t(i)].kind == Kind::Punct && m_sql[m_tokens[size_t(i)].begin] == c;
    }
    bool IsWordAt(qsizetype i, const char* keyword) const {
        return i >= 0 && i < Size() && m_tokens[size_t(i)].kind == Kind::Word && Is(View(i), keyword);
    }

    // Appends to the translation. Two marks that meet would open a comment for the engine, which
    // the dialect does not know: "sum--12.5" is "sum minus minus 12.5", and read as a comment it
    // would drop the WHERE after it. Two quoted pieces that meet ('a''b', "a""b") would be read as
    // one. A blank keeps them apart.
    void Append(QStringView piece) {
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

    void Emit(qsizetype i) {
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
    QString Definition(bool alter) {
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

    void EmitPlanned(qsizetype i) {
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

    bool IsWord(qsizetype i) const { return i >= 0 && i < Size() && m_tokens[size_t(i)].kind == Kind::Word; }
    bool IsKind(qsizetype i, Kind kind) const {
        return i >= 0 && i < Size() && m_tokens[size_t(i)].kind == kind && m_tokens[size_t(i)].closed;
    }
    QChar PunctAt(qsizetype i) const {
        return i >= 0 && i < Size() && m_tokens[size_t(i)].kind == Kind::Punct
                   ? m_sql[m_tokens[size_t(i)].begin]
                   : QChar();
    }

    // The first token of the column reference ("t.c", "[t].[c]", "c") that ends at `last`, or -1.
    qsizetype ReferenceStart(qsizetype last) const {
        if (!IsName(last) ||
            (m_tokens[size_t(last)].kind == Kind::Word && m_sql[m_tokens[size_t(last)].begin].isDigit()))
            return -1;
        qsizetype first = last;
        while (PunctAt(first - 1) == u'.' && IsName(first - 2)) first -= 2;
        return first;
    }

    // "name" of a [name] or a word, lower case; a [table.column] gives its column.
    QString NameOf(qsizetype i) const {
        const QStringView v = View(i);
        QString name =
            m_tokens[size_t(i)].kind == Kind::Name ? v.mid(1, v.size() - 2).toString() : v.toString();
        return name.toLower();
    }

    void Wrap(qsizetype first, qsizetype last, const QString& open, const QString& close) {
        m_before[first] = open + m_before.value(first);
        m_after[last] += close;
    }

    void PlanServer(bool select) {
        int depth = 0;
        for (qsizetype i = 0; i < Size(); ++i) {
            const Token& t = m_tokens[size_t(i)];
            const QChar mark = PunctAt(i);
            if (mark == u'(') ++depth;
            if (mark == u')') --depth;
            // :tim, the one named value, is the server's first positional one.
            if (mark == u':' && IsWordAt(i + 1, "tim")) {
                m_replace[i] = QStringLiteral("$1");
                m_replace[i + 1] = QString();
                ++i;
                continue;
            }
            if (t.kind == Kind::Word && Is(View(i), "like")) PlanLike(i);
            if (mark == u'=' || (mark == u'>' && PunctAt(i - 1) == u'<')) PlanEquality(i);
        }
        if (select) {
            PlanSelectLists();
            PlanApostrophes();  // before PlanOrder: its NULLS goes after the wrapped column
            PlanOrder();
            if (m_orderTail.second.size() > 0) m_after[m_orderTail.first] += m_orderTail.second;
        }
    }

    // LIKE: the server refuses it on a case-blind collation, so the operand is compared in the
    // plain Ukrainian one with ILIKE; no escape character, as the dialect has none.
    void PlanLike(qsizetype like) {
        qsizetype operator_ = like;
        qsizetype left = PreviousSignificant(like);
        if (IsWordAt(left, "not")) operator_ = left, left = PreviousSignificant(left);
        m_before[operator_] += QStringLiteral("COLLATE \"uk-UA-x-icu\" ");
        m_replace[like] = QStringLiteral("ILIKE");
        const qsizetype pattern = NextSignificant(like + 1);
        if (pattern >= Size()) return;
        qsizetype end = pattern;
        if (PunctAt(pattern) == u'(') {
            int depth = 0;
            for (; end < Size(); ++end) {
                if (PunctAt(end) == u'(') ++depth;
                if (PunctAt(end) == u')' && --depth == 0) break;
            }
            if (end >= Size()) return;
        } else {
            while (PunctAt(end + 1) == u'.' && IsName(end + 2)) end += 2;
        }
        if (!IsWordAt(NextSignificant(end + 1), "escape")) m_after[end] += QStringLiteral(" ESCAPE ''");
        if (IsKind(pattern, Kind::Text) && HasApostrophe(View(pattern))) {
            const qsizetype first = ReferenceStart(left);
            if (first < 0) return;
            Wrap(first, left, QStringLiteral("translate("), kServerApostrophes);
            m_replace[pattern] = TextLiteral(NormaliseApostrophes(View(pattern).toString()));
        }
    }

    // A column compared with a text that holds an apostrophe: both sides with one form of it.
    void PlanEquality(qsizetype op) {
        const QChar before = PunctAt(op - 1);
        if (PunctAt(op) == u'=' && (before == u'<' || before == u'>' || before == u'!')) return;
        const qsizetype opStart = PunctAt(op) == u'>' ? op - 1 : op;
        const qsizetype right = NextSignificant(op + 1);
        if (!IsKind(right, Kind::Text) || !HasApostrophe(View(right))) return;
        const qsizetype left = PreviousSignificant(opStart);
        const qsizetype first = ReferenceStart(left);
        if (first < 0) return;
        Wrap(first, left, QStringLiteral("translate("), kServerApostrophes);
        m_replace[right] = TextLiteral(NormaliseApostrophes(View(right).toString()));
    }

    struct Item {
        qsizetype first = -1;  // significant tokens of a select list item
        qsizetype last = -1;
    };
    struct Branch {
        std::vector<Item> items;
        std::vector<std::pair<QString, QString>> tables;  // table, alias (lower case)
    };

    bool IsClauseWord(qsizetype i) const {
        for (const char* word : {"where", "group", "order", "having", "union", "limit"})
            if (IsWordAt(i, word)) return true;
        return false;
    }

    // The SELECT branches of the statement, split at the top-level UNIONs.
    std::vector<Branch> Branches() const {
        std::vector<Branch> branches;
        qsizetype i = 0;
        while (i < Size()) {
            Branch branch;
            i = NextSignificant(i);
            if (!IsWordAt(i, "select")) break;
            i = NextSignificant(i + 1);
            if (IsWordAt(i, "distinct") || IsWordAt(i, "all")) i = NextSignificant(i + 1);
            int depth = 0;
            Item item;
            for (; i < Size(); ++i) {
                if (m_tokens[size_t(i)].kind == Kind::Space) continue;
                const QChar mark = PunctAt(i);
                if (depth == 0 && (IsWordAt(i, "from") || (mark == u',' && item.first >= 0))) {
                    branch.items.push_back(item);
                    item = {};
                    if (IsWordAt(i, "from")) break;
                    continue;
                }
                if (mark == u'(') ++depth;
                if (mark == u')') --depth;
                if (item.first < 0) item.first = i;
                item.last = i;
            }
            if (i >= Size()) {
                if (item.first >= 0) branch.items.push_back(item);
                branches.push_back(branch);
                break;
            }
            // FROM t [AS] a, u …
            ++i;
            depth = 0;
            qsizetype tableStart = -1;
            for (; i < Size(); ++i) {
                if (m_tokens[size_t(i)].kind == Kind::Space) continue;
                const QChar mark = PunctAt(i);
                if (mark == u'(') ++depth;
                if (mark == u')') --depth;
                if (depth == 0 && (IsClauseWord(i) || mark == u';')) break;
                if (depth == 0 && mark == u',') {
                    tableStart = -1;
                    continue;
                }
                if (tableStart < 0 && IsName(i)) {
                    tableStart = i;
                    branch.tables.push_back({NameOf(i), NameOf(i)});
                } else if (tableStart >= 0 && IsName(i) && !IsWordAt(i, "as")) {
                    branch.tables.back().second = NameOf(i);
                }
            }
            // On to the next UNION, skipping what lies between (WHERE, GROUP BY, subqueries).
            depth = 0;
            for (; i < Size(); ++i) {
                const QChar mark = PunctAt(i);
                if (mark == u'(') ++depth;
                if (mark == u')') --depth;
                if (depth == 0 && IsWordAt(i, "union")) break;
            }
            branches.push_back(branch);
            if (i >= Size()) break;
            i = NextSignificant(i + 1);
            if (IsWordAt(i, "all")) ++i;
        }
        return branches;
    }

    // The table a qualifier or alias names in a branch; empty when it names none.
    static QString TableOf(const Branch& branch, const QString& qualifier) {
        for (const auto& [table, alias] : branch.tables)
            if (alias == qualifier || table == qualifier) return table;
        return {};
    }

    bool HasAlias(const Item& item) const {
        if (item.first == item.last) return false;
        const qsizetype before = PreviousSignificant(item.last);
        if (IsWordAt(before, "as")) return true;
        if (!IsName(item.last) || PunctAt(item.last - 1) == u'.') return false;
        for (const char* word : {"end", "null", "true", "false"})
            if (IsWordAt(item.last, word)) return false;
        return PunctAt(before) == u')' || IsName(before) || IsKind(before, Kind::Text) ||
               IsKind(before, Kind::Quoted);
    }

    // Per column of an item: whether it holds dates; an item of unknown width gives nothing.
    bool ItemColumns(const Branch& branch, const Item& item, std::vector<bool>& dates) const {
        auto table = [&](const QString& name) -> bool {
            if (!m_schema) return false;
            const auto columns = m_schema->columns.constFind(name);
            if (columns == m_schema->columns.constEnd()) return false;
            for (const QString& column : *columns)
                dates.push_back(m_schema->dates.contains(name + u'.' + column));
            return true;
        };
        if (item.first == item.last && PunctAt(item.first) == u'*') {
            for (const auto& from : branch.tables)
                if (!table(from.first)) return false;
            return true;
        }
        if (PunctAt(item.last) == u'*' && PunctAt(item.last - 1) == u'.' && IsName(item.last - 2))
            return table(TableOf(branch, NameOf(item.last - 2)));
        qsizetype last = item.last;
        if (HasAlias(item)) {
            last = PreviousSignificant(item.last);
            if (IsWordAt(last, "as")) last = PreviousSignificant(last);
        }
        bool date = false;
        const qsizetype first = ReferenceStart(last);
        if (first == item.first && m_schema) {
            QString qualifier;
            QString column = NameOf(last);
            if (m_tokens[size_t(last)].kind == Kind::Name && column.contains(u'.')) {
                qualifier = column.section(u'.', 0, 0);
                column = column.section(u'.', 1);
            } else if (first < last) {
                qualifier = NameOf(last - 2);
            }
            if (!qualifier.isEmpty()) {
                date = m_schema->dates.contains(TableOf(branch, qualifier) + u'.' + column);
            } else {
                for (const auto& from : branch.tables)
                    date = date || m_schema->dates.contains(from.first + u'.' + column);
            }
        }
        dates.push_back(date);
        return true;
    }

    // Each branch's select list: an expression is named as the embedded engine names it (its
    // text), and an empty text where another branch has a date is a null, for the server will
    // not take "" for a number.
    void PlanSelectLists() {
        const std::vector<Branch> branches = Branches();
        if (branches.empty()) return;
        for (const Item& item : branches.front().items) {
            if (item.first < 0 || HasAlias(item)) continue;
            if (PunctAt(item.last) == u'*') continue;
            if (ReferenceStart(item.last) == item.first) continue;
            const qsizetype begin = m_tokens[size_t(item.first)].begin;
            const Token& end = m_tokens[size_t(item.last)];
            const QString name =
                Translator(m_sql.mid(begin, end.begin + end.length - begin), Engine::SQLite, nullptr).Run();
            m_after[item.last] += QStringLiteral(" AS ") + QuoteName(name);
        }
        if (branches.size() < 2) return;
        std::vector<bool> dates;
        for (const Branch& branch : branches) {
            std::vector<bool> columns;
            for (const Item& item : branch.items)
                if (item.first < 0 || !ItemColumns(branch, item, columns)) return;
            if (dates.size() < columns.size()) dates.resize(columns.size(), false);
            for (size_t c = 0; c < columns.size(); ++c) dates[c] = dates[c] || columns[c];
        }
        for (const Branch& branch : branches) {
            size_t column = 0;
            for (const Item& item : branch.items) {
                std::vector<bool> width;
                ItemColumns(branch, item, width);
                const qsizetype value = item.first;
                if (width.size() == 1 && column < dates.size() && dates[column] &&
                    IsKind(value, Kind::Text) && View(value).size() == 2 &&
                    (value == item.last || HasAlias(item)))
                    m_replace[value] = QStringLiteral("NULL");
                column += width.size();
            }
        }
    }

    // "table.column" of the column a reference (first..last) names in a branch; empty when it names
    // none or it cannot be told which.
    QString ColumnKey(const Branch& branch, qsizetype first, qsizetype last) const {
        if (!m_schema || first < 0 || last < first || ReferenceStart(last) != first) return {};
        QString qualifier;
        QString column = NameOf(last);
        if (m_tokens[size_t(last)].kind == Kind::Name && column.contains(u'.')) {
            qualifier = column.section(u'.', 0, 0);
            column = column.section(u'.', 1);
        } else if (first < last) {
            qualifier = NameOf(last - 2);
        }
        if (!qualifier.isEmpty()) {
            QString table = TableOf(branch, qualifier);
            if (table.isEmpty() && m_schema->columns.contains(qualifier)) table = qualifier;
            return m_schema->columns.value(table).contains(column) ? table + u'.' + column : QString();
        }
        QString key;
        for (const auto& from : branch.tables) {
            if (!m_schema->columns.value(from.first).contains(column)) continue;
            if (!key.isEmpty()) return {};
            key = from.first + u'.' + column;
        }
        return key;
    }

    // The comma-separated items of the top-level clause `word` BY (group, order), each without its
    // ASC, DESC or NULLS …; empty without the clause.
    std::vector<Item> ClauseItems(const char* word) const {
        qsizetype start = -1;
        int depth = 0;
        for (qsizetype i = 0; i < Size(); ++i) {
            if (PunctAt(i) == u'(') ++depth;
            if (PunctAt(i) == u')') --depth;
            if (depth == 0 && IsWordAt(i, word) && IsWordAt(NextSignificant(i + 1), "by"))
                start = NextSignificant(i + 1) + 1;
        }
        std::vector<Item> items;
        if (start < 0) return items;
        Item item;
        bool modifiers = false;
        depth = 0;
        for (qsizetype i = start; i < Size(); ++i) {
            if (m_tokens[size_t(i)].kind == Kind::Space) continue;
            const QChar mark = PunctAt(i);
            if (mark == u'(') ++depth;
            if (mark == u')') --depth;
            if (depth == 0 && (mark == u';' || IsWordAt(i, "limit") || IsWordAt(i, "having") ||
                               IsWordAt(i, "order") || IsWordAt(i, "union")))
                break;
            if (depth == 0 && mark == u',') {
                if (item.first >= 0) items.push_back(item);
                item = {};
                modifiers = false;
                continue;
            }
            if (depth == 0 && (IsWordAt(i, "asc") || IsWordAt(i, "desc") || IsWordAt(i, "nulls"))) modifiers = true;
            if (modifiers) continue;
            if (item.first < 0) item.first = i;
            item.last = i;
        }
        if (item.first >= 0) items.push_back(item);
        return items;
    }

    // The column reference an item of the select list is, alias aside; `item` itself when it has none.
    Item Reference(const Item& item) const {
        Item reference = item;
        if (HasAlias(item)) {
            reference.last = PreviousSignificant(item.last);
            if (IsWordAt(reference.last, "as")) reference.last = PreviousSignificant(reference.last);
        }
        return reference;
    }

    QString ServerText(const Item& item) const {
        const qsizetype begin = m_tokens[size_t(item.first)].begin;
        const Token& end = m_tokens[size_t(item.last)];
        return Translator(m_sql.mid(begin, end.begin + end.length - begin), Engine::PostgreSQL, nullptr).Run();
    }

    // The embedded engine's collation takes the apostrophe's four forms for one letter; the
    // server's does not, so a text column it orders, groups or makes distinct by is compared with
    // every form made the plain one. Only text columns, and only there: a WHERE keeps its plain
    // comparisons (and their indexes), and a UNION (ordered by its output columns) stays as it is.
    void PlanApostrophes() {
        if (!m_schema) return;
        const std::vector<Branch> branches = Branches();
        if (branches.size() != 1) return;
        const Branch& branch = branches.front();
        const qsizetype distinct = NextSignificant(NextSignificant(0) + 1);
        const std::vector<Item> order = ClauseItems("order");
        auto isText = [this](const QString& key) { return !key.isEmpty() && m_schema->texts.contains(key); };
        // Translated only when it holds another form: most names hold none, and translate() on
        // every row costs the patient list a third of its sort.
        auto normalised = [](const QString& column) {
            return "CASE WHEN " + column + " COLLATE \"C\" ~ '[\u2019\u02BC`]' THEN translate(" + column +
                   kServerApostrophes + " ELSE " + column + " END";
        };
        auto wrap = [&](const Item& item) {
            const QString column = ServerText(item);
            Wrap(item.first, item.last,
                 "CASE WHEN " + column + " COLLATE \"C\" ~ '[\u2019\u02BC`]' THEN translate(" + column +
                     kServerApostrophes + " ELSE ",
                 QStringLiteral(" END"));
        };

        // GROUP BY: the group is the normalised text; the column shown is one of its rows' values.
        QSet<QString> grouped;
        for (const Item& item : ClauseItems("group")) {
            const QString key = ColumnKey(branch, item.first, item.last);
            if (!isText(key)) continue;
            wrap(item);
            grouped.insert(key);
        }
        if (!grouped.isEmpty()) {
            for (const Item& item : branch.items) {
                const Item reference = Reference(item);
                const QString key = ColumnKey(branch, reference.first, reference.last);
                if (!grouped.contains(key)) continue;
                Wrap(reference.first, reference.last, QStringLiteral("min("), QStringLiteral(")"));
                if (reference.last == item.last) m_after[item.last] += " AS " + QuoteName(key.section(u'.', 1));
            }
        }

        if (IsWordAt(distinct, "distinct")) {
            // DISTINCT ON the normalised texts, when the list is of columns and the order is among
            // them (the server wants the order to begin with what is distinct).
            QStringList on;
            QStringList keys;
            bool anyText = false;
            for (const Item& item : branch.items) {
                const Item reference = Reference(item);
                const QString key = ColumnKey(branch, reference.first, reference.last);
                if (key.isEmpty()) return;
                anyText = anyText || isText(key);
                keys << key;
                on << (isText(key) ? normalised(ServerText(reference)) : ServerText(reference));
            }
            if (!anyText) return;
            QStringList rest = keys;
            for (const Item& item : order) {
                const QString key = ColumnKey(branch, item.first, item.last);
                if (!keys.contains(key)) return;
                rest.removeAll(key);
            }
            m_replace[distinct] = "DISTINCT ON (" + on.join(QStringLiteral(", ")) + u')';
            for (const Item& item : order)
                if (isText(ColumnKey(branch, item.first, item.last))) wrap(item);
            if (!order.empty()) {
                // After the order's own items, once PlanOrder has placed their NULLS.
                m_orderTail.first = order.back().last;
                for (const QString& key : std::as_const(rest))
                    m_orderTail.second += ", " + on[keys.indexOf(key)] + " NULLS FIRST";
            }
            return;
        }

        for (const Item& item : order) {
            const QString key = ColumnKey(branch, item.first, item.last);
            if (!isText(key)) continue;
            // A name the select list gives another value orders by that value, not the column.
            bool aliased = false;
            if (item.first == item.last) {
                for (const Item& selected : branch.items) {
                    if (!HasAlias(selected) || NameOf(selected.last) != NameOf(item.last)) continue;
                    const Item reference = Reference(selected);
                    aliased = aliased || ColumnKey(branch, reference.first, reference.last) != key;
                }
            }
            if (!aliased) wrap(item);
        }
    }

    // The embedded engine puts nulls first in an ascending order, the server last.
    void PlanOrder() {
        qsizetype order = -1;
        int depth = 0;
        for (qsizetype i = 0; i < Size(); ++i) {
            if (PunctAt(i) == u'(') ++depth;
            if (PunctAt(i) == u')') --depth;
            if (depth == 0 && IsWordAt(i, "order") && IsWordAt(NextSignificant(i + 1), "by"))
                order = NextSignificant(i + 1);
        }
        if (order < 0) return;
        qsizetype last = -1;
        bool hasNulls = false;
        depth = 0;
        auto close = [&] {
            if (last < 0 || hasNulls) return;
            m_after[last] +=
                IsWordAt(last, "desc") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        };
        for (qsizetype i = order + 1; i < Size(); ++i) {
            if (m_tokens[size_t(i)].kind == Kind::Space) continue;
            const QChar mark = PunctAt(i);
            if (mark == u'(') ++depth;
            if (mark == u')') --depth;
            if (depth == 0 && (mark == u';' || IsWordAt(i, "limit"))) break;
            if (depth == 0 && mark == u',') {
                close();
                last = -1;
                hasNulls = false;
                continue;
            }
            if (IsWordAt(i, "nulls")) hasNulls = true;
            last = i;
        }
        close();
    }

    qsizetype PreviousSignificant(qsizetype i) const {
        --i;
        while (i >= 0 && m_tokens[size_t(i)].kind == Kind::Space) --i;
        return i;
    }

    const QString& m_sql;
    std::vector<Token> m_tokens;
    QString m_out;
    const bool m_server;
    const ServerSchema* m_schema;
    // The server's rewrites, planned over the tokens before emitting: a token's replacement, and
    // text put before or after it.
    QHash<qsizetype, QString> m_replace;
    QHash<qsizetype, QString> m_before;
    QHash<qsizetype, QString> m_after;
    std::pair<qsizetype, QString> m_orderTail{-1, {}};  // items added to the end of the ORDER BY
};

}  // namespace

QString TranslateJetSql(const QString& jetSql) {
    return Translator(jetSql, Engine::SQLite, nullptr).Run();
}

QString TranslateJetSql(const QString& jetSql, Engine target, const ServerSchema* schema) {
    return Translator(jetSql, target, schema).Run();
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
