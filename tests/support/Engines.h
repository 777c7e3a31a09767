#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/db/Database.h"

namespace orvex::test {

// Both engines, for tests that must give the same rows on either.
inline const Engine kEngines[] = {Engine::SQLite, Engine::PostgreSQL};

// "" for the embedded engine, "OnServer" for PostgreSQL: appended to a parameterised test's name.
std::string EngineSuffix(Engine engine);

// A database of the program on an engine: the given file, or a new database on the executable's
// test cluster (dropped when this is destroyed). Opened() is false, with the reason in Skip(),
// when there is no cluster.
class EngineDatabase {
public:
    EngineDatabase() = default;
    ~EngineDatabase();
    EngineDatabase(const EngineDatabase&) = delete;
    EngineDatabase& operator=(const EngineDatabase&) = delete;

    // Opens `db`; an empty database on the server when `empty`.
    bool Open(Engine engine, Database& db, const QString& file, bool empty = false);
    const std::string& Skip() const { return m_skip; }
    QString ConnInfo() const { return m_conninfo; }

private:
    QString m_name;
    QString m_conninfo;
    std::string m_skip;
};

}  // namespace orvex::test

// Opens db on the engine in a fixture's SetUp, skipping the test when the server is missing.
#define ORVEX_OPEN_ON(holder, engine, db, file)                          \
    do {                                                                 \
        if (!(holder).Open((engine), (db), (file))) GTEST_SKIP() << (holder).Skip(); \
    } while (false)
