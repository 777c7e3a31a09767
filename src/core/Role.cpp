/*
 * Derives the workstation's network role from the NETWORK and SERVER entries of the workstation
 * settings.
 */
#include "core/Role.h"

#include "core/Paths.h"
#include "core/Settings.h"

namespace orvex {

Role WorkstationRole() {
    const QString settings = ReadSettingsGroup(WorkstationSettingsPath(), QStringLiteral("NETWORK;SERVER;"));
    // An absent NETWORK entry, or any value other than exactly "1", means stand-alone.
    if (GetSettingText(QStringLiteral("NETWORK"), settings) != u"1") return Role::StandAlone;
    return GetSettingText(QStringLiteral("SERVER"), settings) == u"1" ? Role::Server : Role::Client;
}

}  // namespace orvex
