#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// The Jet dialect's words and literals, read the same way for either engine: the statement
// translator's lexer, the literals it turns into the engine's forms, and the column types of table
// definitions. Only the translator uses it.
namespace orvex::jet {

enum class Kind { Space, Word, Text, Quoted, Name, Date, Punct };

struct Token {
    Kind kind;
    qsizetype begin;
    qsizetype length;
    bool closed = true;  // a text, name or date has its closing mark
};

bool IsWordChar(QChar c);

// Splits a statement into blanks, words, "texts", 'texts', [names], `names`, #dates# and single
// marks. An unclosed text, name or date runs to the end, so its content is never read as SQL.
std::vector<Token> Tokenise(const QString& s);

QString QuoteName(QStringView name);
QString TextLiteral(QStringView token);  // "text" with "" inside → 'text' with ' doubled
QString NameLiteral(QStringView token);  // [name] or `name` → "name"; [table.column] → "table"."column"
QString NumberLiteral(double value, bool whole);
// #m/d/yyyy#, #m/d/yyyy h:m[:s]# or #h:m[:s]# → the day number; empty when it is none of these.
QString DateLiteral(QStringView token);

bool Is(QStringView word, const char* keyword);  // the keyword, letter case ignored

// Column types of table definitions, Jet's names on the left.
struct TypeName {
    const char* jet;
    const char* sqlite;
    const char* server;  // the server's type or the program's domain over one
    bool text;           // compared with the program's NOCASE (the server's case-blind collation)
};
const TypeName* FindType(QStringView word);

// The forms of the apostrophe, which the program's comparisons take for one letter.
bool IsApostrophe(QChar c);
bool HasApostrophe(QStringView text);
QString NormaliseApostrophes(QString text);

}  // namespace orvex::jet
