/*
 * Refuses data changes while the server link is down, warning the user; the Context overload
 * passes its serverLinkDown flag on.
 */
#include "core/ServerLink.h"

#include "core/Context.h"
#include "core/Prompt.h"

namespace orvex {

bool RefuseWhileLinkDown(const Context& ctx) {
    return RefuseWhileLinkDown(ctx.serverLinkDown);
}

bool RefuseWhileLinkDown(bool serverLinkDown) {
    if (!serverLinkDown) return false;
    ShowWarning(QStringLiteral("Не можна змінювати дані, оскільки відсутній зв`язок із сервером."));
    return true;
}

}  // namespace orvex
