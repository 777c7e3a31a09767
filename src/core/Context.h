#pragma once

#include <memory>

#include "core/CurrentPatient.h"
#include "core/CurrentUser.h"
#include "core/LoginList.h"
#include "core/Network.h"
#include "core/Notifications.h"
#include "core/db/Database.h"

namespace orvex {

class Shell;
struct Windows;

// The program's shared state, handed to every window: the one database connection, the current
// user, the login list, the current patient, the change notifications, the notification and lock
// service, whether a network client has lost its server, and the registry of the single instance
// of every window. Windows share state only through here. A test builds one on a temporary program
// folder.
class Context {
public:
    // The registry outlives the context's windows: DestroyWindows empties it before the end.
    explicit Context(Windows& registry);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Database db;
    CurrentUser user;
    // The users a login can choose; doctors' names are looked up here (LabelListHint too).
    LoginList logins;
    CurrentPatient patient;
    Notifications notifications;
    bool serverLinkDown = false;       // a network client without its notification server refuses changes
    std::unique_ptr<Network> network;  // stand-alone until the network role replaces it
    bool netDebug = false;             // "-netdebug": the protocol traffic is shown in the main window
    Windows& windows;                  // filled in start-up order; a window not built yet is null
    Shell* shell = nullptr;            // the main window while it exists: what windows ask of it
    // The group (pac.arch) the card file shows while it is open, 0 otherwise: a patient registered
    // from another window joins it.
    int cardFileGroup = 0;
};

}  // namespace orvex
