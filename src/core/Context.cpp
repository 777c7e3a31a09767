/*
 * Starts with a stand-alone network and lends the login list as the user-name source until
 * destroyed.
 */
#include "core/Context.h"

#include "core/Fmt.h"

namespace orvex {

Context::Context(Windows& registry) : network(std::make_unique<StandAloneNetwork>()), windows(registry) {
    SetUserNameSource([this](int number) { return logins.UserNameOf(number); });
}

Context::~Context() {
    SetUserNameSource({});
}

}  // namespace orvex
