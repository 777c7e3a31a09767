#pragma once

// Where the server's programs are. Header-only, as OrvexRecovery, which links nothing of the
// program's libraries, needs it too.

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace orvex {

// A program of the server's tools (pg_dump, pg_restore): from ORVEX_PG_BIN when set, else from the
// search path, else from PostgreSQL 15's folder. Empty when none is found.
inline QString ServerTool(const QString& name) {
    const QString bin = QString::fromLocal8Bit(qgetenv("ORVEX_PG_BIN"));
    if (!bin.isEmpty()) {
        const QString path = bin + u'/' + name;
        return QFileInfo(path).isExecutable() ? path : QString();
    }
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/postgresql/15/bin")});
}

}  // namespace orvex
