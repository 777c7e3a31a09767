/*
 * Reads and writes the workstation's database-engine and PostgreSQL entries in its settings file,
 * and builds a connection string from them. Each read parses the file afresh, and a write sends
 * all five keys in one change list. DatabaseDescription names whichever database is open.
 */
#include "core/ServerSettings.h"

#include <QDir>

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/db/Database.h"

namespace orvex {
namespace {

// Each key is followed by ";", as ReadSettingsGroup's key list requires.
const QString kKeys = QStringLiteral("DBENGINE;PGHOST;PGPORT;PGDATABASE;PGUSER;");

// Backslashes are doubled before quotes are escaped, so the backslash added before a quote is not
// doubled again: O'Neil becomes 'O\'Neil'.
QString Quoted(const QString& value) {
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + quoted + u'\'';
}

}  // namespace

bool UsesServer() {
    return GetSettingInt(QStringLiteral("DBENGINE"), ReadSettingsGroup(WorkstationSettingsPath(), kKeys)) == 1;
}

ServerSettings ReadServerSettings() {
    const QString text = ReadSettingsGroup(WorkstationSettingsPath(), kKeys);
    ServerSettings s;
    s.host = GetSettingText(QStringLiteral("PGHOST"), text).trimmed();
    const int port = GetSettingInt(QStringLiteral("PGPORT"), text);
    // An absent or non-numeric value reads as 0, so it keeps the default 5432, as does any port
    // outside 1 to 65535.
    if (port > 0 && port < 65536) s.port = port;
    s.database = GetSettingText(QStringLiteral("PGDATABASE"), text).trimmed();
    s.user = GetSettingText(QStringLiteral("PGUSER"), text).trimmed();
    return s;
}

void WriteServerSettings(bool useServer, const ServerSettings& settings) {
    QString changes;
    // UsesServer reads back only the value 1 as the server.
    AppendSetting(QStringLiteral("DBENGINE"), useServer ? QStringLiteral("1") : QStringLiteral("0"), changes);
    AppendSetting(QStringLiteral("PGHOST"), settings.host.trimmed(), changes);
    AppendSetting(QStringLiteral("PGPORT"), QString::number(settings.port), changes);
    AppendSetting(QStringLiteral("PGDATABASE"), settings.database.trimmed(), changes);
    AppendSetting(QStringLiteral("PGUSER"), settings.user.trimmed(), changes);
    WriteSettingsGroup(WorkstationSettingsPath(), changes);
}

QString ServerConnInfo(const ServerSettings& settings, const QString& password) {
    QStringList parts;
    parts << QStringLiteral("host=") + Quoted(settings.host.trimmed());
    parts << QStringLiteral("port=%1").arg(settings.port);
    parts << QStringLiteral("dbname=") + Quoted(settings.database.trimmed());
    // A blank user writes no user key at all.
    if (!settings.user.trimmed().isEmpty()) parts << QStringLiteral("user=") + Quoted(settings.user.trimmed());
    // The password goes only into the returned string and is never written to the settings.
    if (!password.isEmpty()) parts << QStringLiteral("password=") + Quoted(password);
    // A server that does not answer is said within seconds, not after the system's long wait.
    parts << QStringLiteral("connect_timeout=10");
    return parts.join(u' ');
}

QString DatabaseDescription(const Database& db) {
    // The description of the server comes from the database's own ServerName.
    if (db.engine() == Engine::PostgreSQL) return QStringLiteral("Сервер PostgreSQL: %1").arg(db.ServerName());
    // The file path is shown with the platform's own separators.
    return QStringLiteral("Файл бази даних: %1").arg(QDir::toNativeSeparators(db.FileName()));
}

}  // namespace orvex
