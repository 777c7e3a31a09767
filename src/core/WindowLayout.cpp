#include "core/WindowLayout.h"

#include <QSettings>

#include "core/Paths.h"

namespace orvex {
namespace {

QString LayoutFile() {
    return LocalConfigFolder() + QStringLiteral("layout.ini");
}

}  // namespace

int ReadLayoutSize(const QString& key, int fallback) {
    const QSettings layout(LayoutFile(), QSettings::IniFormat);
    bool ok = false;
    const int value = layout.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

void WriteLayoutSize(const QString& key, int value) {
    // Losing a pane's width is no reason to trouble the user: a failed write is left unreported.
    QSettings layout(LayoutFile(), QSettings::IniFormat);
    layout.setValue(key, value);
    layout.sync();
}

}  // namespace orvex
