#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvex {

enum class Engine;  // core/db/Database.h

// Statements are written throughout the program in the Jet dialect (#m/d/yyyy# dates, "text",
// [names], True/False, qualified SET columns, counter/bit DDL) and translated here for the engine.

// What the server's translation knows of the tables: a date column in a UNION decides how an empty
// text meets it, and `*` stands for the table's columns.
struct ServerSchema {
    QHash<QString, QStringList> columns;  // table → its columns in order, lower case
    QSet<QString> dates;                  // "table.column" of the date and time columns
    QSet<QString> texts;                  // "table.column" of the text columns
};

// The translation, cached by statement text. A "#…#" that is not a date, or a "#" left unclosed,
// throws DbError: passed on, the engine would read it as a parameter and the rest as SQL.
QString JetSql(const QString& jetSql);  // for SQLite
QString JetSql(const QString& jetSql, Engine target, const ServerSchema* schema = nullptr);
// The translation without the cache.
QString TranslateJetSql(const QString& jetSql);  // for SQLite
QString TranslateJetSql(const QString& jetSql, Engine target, const ServerSchema* schema = nullptr);

}  // namespace orvex
