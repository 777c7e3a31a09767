#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/DatabaseFolder.h"
#include "support/Engines.h"

namespace orvex::test {

// A DatabaseFolderTest whose `db` is on `engine`: the folder's file (the default), or a database on
// the executable's test cluster holding the same tables and first rows. Without a cluster the test is
// skipped; a fixture's own SetUp returns at once when Ready() is false.
class EngineFolderTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure()) return;
        if (!m_server.Open(engine, db, Path(QStringLiteral("data/data.base")))) GTEST_SKIP() << m_server.Skip();
    }
    void TearDown() override {
        db.Close();  // the server's database is dropped with m_server: no session of ours may be left on it
        DatabaseFolderTest::TearDown();
    }
    bool Ready() const { return !HasFatalFailure() && !IsSkipped(); }

    Engine engine = Engine::SQLite;

private:
    EngineDatabase m_server;
};

// A fixture run once per engine, with the same expected values: declare
// `class XTest : public test::OnEngines<SomeFixture> {};`, write TEST_P, and ORVEX_ON_EVERY_ENGINE(XTest).
template <class Fixture>
class OnEngines : public Fixture, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        this->engine = this->GetParam();
        Fixture::SetUp();
    }
};

inline std::string EngineParamName(const ::testing::TestParamInfo<Engine>& tested) {
    return tested.param == Engine::SQLite ? std::string("File") : std::string("Server");
}

}  // namespace orvex::test

#define ORVEX_ON_EVERY_ENGINE(fixture)                                                         \
    INSTANTIATE_TEST_SUITE_P(Engines, fixture, ::testing::ValuesIn(::orvex::test::kEngines), \
                             ::orvex::test::EngineParamName)
