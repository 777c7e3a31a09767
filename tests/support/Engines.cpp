#include "support/Engines.h"

#include "support/ServerCluster.h"

namespace orvex::test {

std::string EngineSuffix(Engine engine) {
    return engine == Engine::PostgreSQL ? "OnServer" : "";
}

bool EngineDatabase::Open(Engine engine, Database& db, const QString& file, bool empty) {
    if (engine == Engine::SQLite) {
        db.Open(file);
        return true;
    }
    ServerCluster& cluster = ServerCluster::Get();
    if (cluster.Available()) m_conninfo = cluster.NewDatabase(empty);
    if (m_conninfo.isEmpty()) {
        m_skip = ("skipped: " + cluster.SkipReason()).toStdString();
        return false;
    }
    m_name = m_conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    db.OpenServer(m_conninfo);
    return true;
}

EngineDatabase::~EngineDatabase() {
    // The test's own connections must be closed by now (the fixture's Database is destroyed
    // first when declared after this); WITH (FORCE) ends any left.
    if (!m_name.isEmpty()) ServerCluster::Get().DropDatabase(m_name);
}

}  // namespace orvex::test
