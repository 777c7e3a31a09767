#pragma once

namespace orvex {

// What this workstation is in a network of surgeries sharing one database.
enum class Role {
    StandAlone,  // its own database, no network
    Server,      // keeps the shared database in its own data folder
    Client,      // works on the server's database through the network folder
};

// The role the workstation settings give: NETWORK=1 with SERVER=1 is the server, NETWORK=1 with any
// other SERVER (or none) a client, anything else stand-alone. Read afresh on every call.
Role WorkstationRole();

}  // namespace orvex
