// The server's rewrites of a statement: LIKE in the plain Ukrainian collation, a column compared
// with an apostrophe, or ordered, grouped or made distinct by, in every form of it made one, an
// expression named as the embedded engine names it, an empty text meeting a date in a UNION as a
// null, and nulls ordered first.

#include <QSet>

#include "core/db/JetTranslator.h"

namespace orvex::jet {

void Translator::PlanServer(bool select) {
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
void Translator::PlanLike(qsizetype like) {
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
void Translator::PlanEquality(qsizetype op) {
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

bool Translator::IsClauseWord(qsizetype i) const {
    for (const char* word : {"where", "group", "order", "having", "union", "limit"})
        if (IsWordAt(i, word)) return true;
    return false;
}

// The SELECT branches of the statement, split at the top-level UNIONs.
std::vector<Translator::Branch> Translator::Branches() const {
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
QString Translator::TableOf(const Branch& branch, const QString& qualifier) {
    for (const auto& [table, alias] : branch.tables)
        if (alias == qualifier || table == qualifier) return table;
    return {};
}

bool Translator::HasAlias(const Item& item) const {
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
bool Translator::ItemColumns(const Branch& branch, const Item& item, std::vector<bool>& dates) const {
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
        const auto [qualifier, column] = QualifiedName(first, last);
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
void Translator::PlanSelectLists() {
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

// The qualifier ("" for none) and the column of a column reference (first..last), lower case.
std::pair<QString, QString> Translator::QualifiedName(qsizetype first, qsizetype last) const {
    QString qualifier;
    QString column = NameOf(last);
    if (m_tokens[size_t(last)].kind == Kind::Name && column.contains(u'.')) {
        qualifier = column.section(u'.', 0, 0);
        column = column.section(u'.', 1);
    } else if (first < last) {
        qualifier = NameOf(last - 2);
    }
    return {qualifier, column};
}

// "table.column" of the column a reference (first..last) names in a branch; empty when it names
// none or it cannot be told which.
QString Translator::ColumnKey(const Branch& branch, qsizetype first, qsizetype last) const {
    if (!m_schema || first < 0 || last < first || ReferenceStart(last) != first) return {};
    const auto [qualifier, column] = QualifiedName(first, last);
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
std::vector<Translator::Item> Translator::ClauseItems(const char* word) const {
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
Translator::Item Translator::Reference(const Item& item) const {
    Item reference = item;
    if (HasAlias(item)) {
        reference.last = PreviousSignificant(item.last);
        if (IsWordAt(reference.last, "as")) reference.last = PreviousSignificant(reference.last);
    }
    return reference;
}

QString Translator::ServerText(const Item& item) const {
    const qsizetype begin = m_tokens[size_t(item.first)].begin;
    const Token& end = m_tokens[size_t(item.last)];
    return Translator(m_sql.mid(begin, end.begin + end.length - begin), Engine::PostgreSQL, nullptr).Run();
}

// A text with the apostrophe's other forms made the plain one, up to the column again and " END".
// Translated only when it holds another form: most names hold none, and translate() on every row
// costs the patient list a third of its sort.
QString Translator::NormalisedOpen(const QString& column) {
    return "CASE WHEN " + column + " COLLATE \"C\" ~ '[\u2019\u02BC`]' THEN translate(" + column +
           kServerApostrophes + " ELSE ";
}

// The embedded engine's collation takes the apostrophe's four forms for one letter; the
// server's does not, so a text column it orders, groups or makes distinct by is compared with
// every form made the plain one. Only text columns, and only there: a WHERE keeps its plain
// comparisons (and their indexes); a UNION's branches are left alone and only its order is.
void Translator::PlanApostrophes() {
    if (!m_schema) return;
    const std::vector<Branch> branches = Branches();
    if (branches.empty()) return;
    const Branch& branch = branches.front();
    const qsizetype distinct = NextSignificant(NextSignificant(0) + 1);
    const std::vector<Item> order = ClauseItems("order");
    auto isText = [this](const QString& key) { return !key.isEmpty() && m_schema->texts.contains(key); };
    if (branches.size() > 1) {
        PlanUnionApostrophes(branch, order, isText);
        return;
    }
    auto normalised = [](const QString& column) { return NormalisedOpen(column) + column + " END"; };
    auto wrap = [&](const Item& item) { Wrap(item.first, item.last, NormalisedOpen(ServerText(item)), QStringLiteral(" END")); };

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

// A UNION is ordered by its output columns, and the server orders one only by their bare names:
// ordered by a text column, the union becomes a derived table ordered by the normalised text.
void Translator::PlanUnionApostrophes(const Branch& first, const std::vector<Item>& order,
                                      const std::function<bool(const QString&)>& isText) {
    std::vector<Item> texts;
    for (const Item& item : order) {
        if (item.first != item.last || !IsName(item.last)) continue;
        const QString name = NameOf(item.last);
        for (const Item& selected : first.items) {
            const Item reference = Reference(selected);
            const QString output = HasAlias(selected) ? NameOf(selected.last) : NameOf(reference.last);
            if (output != name) continue;
            if (isText(ColumnKey(first, reference.first, reference.last))) texts.push_back(item);
            break;
        }
    }
    if (texts.empty()) return;
    qsizetype orderWord = -1;
    int depth = 0;
    for (qsizetype i = 0; i < Size(); ++i) {
        if (PunctAt(i) == u'(') ++depth;
        if (PunctAt(i) == u')') --depth;
        if (depth == 0 && IsWordAt(i, "order") && IsWordAt(NextSignificant(i + 1), "by")) orderWord = i;
    }
    const qsizetype start = NextSignificant(0);
    const qsizetype end = PreviousSignificant(orderWord);
    if (orderWord < 0 || end < start) return;
    Wrap(start, end, kDerivedUnionOpen, kDerivedUnionClose);
    for (const Item& item : texts)
        Wrap(item.first, item.last, NormalisedOpen(ServerText(item)), QStringLiteral(" END"));
}

// The embedded engine puts nulls first in an ascending order, the server last.
void Translator::PlanOrder() {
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

}  // namespace orvex::jet
