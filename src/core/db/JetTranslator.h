#pragma once

// The translator of Jet statements, for core/db's own files: the dialect and the definitions are
// in JetSql.cpp, the server's rewrites (LIKE, apostrophes, names of expressions, nulls' order) in
// JetServer.cpp.

#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

#include "core/db/Database.h"
#include "core/db/JetLexer.h"
#include "core/db/JetSql.h"

namespace orvex::jet {

// The collation of the server's text columns: case-blind, in Ukrainian order.
inline constexpr QStringView kServerCollation = u" COLLATE \"uk-UA-u-ks-level2\"";

// A union ordered by a text is made a derived table on the server (the connection finds its first
// branch inside to learn the columns' declared types).
inline const QString kDerivedUnionOpen = QStringLiteral("SELECT * FROM (");
inline const QString kDerivedUnionClose = QStringLiteral(") AS orvex_union");

// The server compares a column with every form of the apostrophe made the plain one.
inline const QString kServerApostrophes = QStringLiteral(", '\u2019\u02BC`', '''''''')");

class Translator {
public:
    Translator(const QString& sql, Engine target, const ServerSchema* schema)
        : m_sql(sql), m_tokens(Tokenise(sql)), m_server(target == Engine::PostgreSQL), m_schema(schema) {}

    QString Run();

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

    void Append(QStringView piece);
    void Emit(qsizetype i);
    QString Definition(bool alter);
    void EmitPlanned(qsizetype i);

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

    void PlanServer(bool select);
    void PlanLike(qsizetype like);
    void PlanEquality(qsizetype op);

    struct Item {
        qsizetype first = -1;  // significant tokens of a select list item
        qsizetype last = -1;
    };
    struct Branch {
        std::vector<Item> items;
        std::vector<std::pair<QString, QString>> tables;  // table, alias (lower case)
    };

    bool IsClauseWord(qsizetype i) const;
    std::vector<Branch> Branches() const;
    static QString TableOf(const Branch& branch, const QString& qualifier);
    bool HasAlias(const Item& item) const;
    bool ItemColumns(const Branch& branch, const Item& item, std::vector<bool>& dates) const;
    void PlanSelectLists();
    std::pair<QString, QString> QualifiedName(qsizetype first, qsizetype last) const;
    QString ColumnKey(const Branch& branch, qsizetype first, qsizetype last) const;
    std::vector<Item> ClauseItems(const char* word) const;
    Item Reference(const Item& item) const;
    QString ServerText(const Item& item) const;
    static QString NormalisedOpen(const QString& column);
    void PlanApostrophes();
    void PlanUnionApostrophes(const Branch& first, const std::vector<Item>& order,
                              const std::function<bool(const QString&)>& isText);
    void PlanOrder();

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

}  // namespace orvex::jet
