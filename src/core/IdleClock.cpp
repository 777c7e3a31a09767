#include "core/IdleClock.h"

#include "core/Errors.h"
#include "core/Settings.h"

namespace orvex {

int IdleLockMinutes() {
    try {
        if (ReadSetting(QStringLiteral("IDLELOCK")).trimmed().isEmpty()) return 10;
        return qBound(0, ReadSettingInt(QStringLiteral("IDLELOCK")), 24 * 60);
    } catch (const Error&) {
        return 10;  // a damaged value must not leave the records open
    }
}

void SetIdleLockMinutes(int minutes) {
    WriteSettingInt(QStringLiteral("IDLELOCK"), qBound(0, minutes, 24 * 60));
}

}  // namespace orvex
