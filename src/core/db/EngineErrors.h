#pragma once

#include <QString>

namespace orvex {

// What an engine failure means for the user, in a line or two of Ukrainian, from SQLite's
// (extended) result code: a read-only database or folder, a full disk, a database busy with
// another workstation, a missing or damaged file. The engine's own words go under "details".
QString ExplainEngineError(int resultCode);

}  // namespace orvex
