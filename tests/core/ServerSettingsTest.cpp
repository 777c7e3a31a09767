#include "core/ServerSettings.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QMap>

#include "core/Paths.h"
#include "core/Settings.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

// The keys the server's client library reads out of a connection string.
QMap<QString, QString> Parsed(const QString& conninfo) {
    QMap<QString, QString> keys;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        keys.insert(QStringLiteral("error"), QString::fromUtf8(error));
        PQfreemem(error);
        return keys;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) keys.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return keys;
}

// Whatever is typed into a field stays that field's value: no blank, quote or backslash adds a key.
TEST(ServerConnInfoTest, EveryValueStaysItsOwnKey) {
    struct Case {
        ServerSettings settings;
        QString password;
    };
    const Case cases[] = {
        {{"db.local", 5432, "orvex", "reception"}, {}},
        {{"10.0.0.5", 6543, "клініка", "лікар"}, "пароль"},
        {{"host with blank", 5432, "o'neil", "user=postgres"}, "a' password='b"},
        {{"c:\\path\\", 1, "x\\' dbname='y", "\\"}, "\\'"},
    };
    for (const Case& c : cases) {
        const QMap<QString, QString> keys = Parsed(ServerConnInfo(c.settings, c.password));
        SCOPED_TRACE(ServerConnInfo(c.settings, c.password).toStdString());
        EXPECT_FALSE(keys.contains("error"));
        EXPECT_EQ(keys.value("host"), c.settings.host);
        EXPECT_EQ(keys.value("port"), QString::number(c.settings.port));
        EXPECT_EQ(keys.value("dbname"), c.settings.database);
        EXPECT_EQ(keys.value("user"), c.settings.user);
        EXPECT_EQ(keys.value("password"), c.password);
    }
    EXPECT_FALSE(Parsed(ServerConnInfo({"h", 5432, "d", ""})).contains("user"));  // ~/.pgpass or the login's name
}

class ServerSettingsTest : public test::ProgramFolderTest {};

// The file stays the default; the server's settings survive a round trip and never hold a password.
TEST_F(ServerSettingsTest, ChoiceRoundTripsWithoutAPassword) {
    EXPECT_FALSE(UsesServer());
    const ServerSettings server{"db.local", 6000, "orvex", "reception"};
    WriteServerSettings(true, server);
    EXPECT_TRUE(UsesServer());
    EXPECT_EQ(ReadServerSettings(), server);
    EXPECT_EQ(ReadSetting("NETWORK"), "0");  // the rest of the file is as it was
    WriteServerSettings(false, server);
    EXPECT_FALSE(UsesServer());
    EXPECT_EQ(ReadServerSettings(), server);
    EXPECT_FALSE(ReadSettingsGroup(WorkstationSettingsPath(), "").contains("password", Qt::CaseInsensitive));

    WriteSetting("PGPORT", "99999");  // out of range: the server's usual port
    EXPECT_EQ(ReadServerSettings().port, 5432);
}

}  // namespace
}  // namespace orvex
