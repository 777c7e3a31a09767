#pragma once

namespace orvex {

class Context;

// A network client that has lost its notification server refuses every change: true (after the
// warning "Не можна змінювати дані, оскільки відсутній зв`язок із сервером.") while the link is down.
bool RefuseWhileLinkDown(const Context& ctx);
bool RefuseWhileLinkDown(bool serverLinkDown);

}  // namespace orvex
