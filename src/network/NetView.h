#pragma once

namespace orvex {

class Context;
class TMainForm;

// Shows the notification network in the main window: the online and offline icons with their
// hints, and with "-netdebug" the status text, the server's lock table or the client's answers, and
// the attempts of a lock check in the caption. Does nothing when the network service is not the
// program's own node (tests with a stand-in).
void ShowNetworkState(Context& ctx, TMainForm& main);

// The role was not started because the shared database is not usable: said in the status.
void ReportUnusableNetBase(Context& ctx);

}  // namespace orvex
