#pragma once

#include <QChar>
#include <QString>
#include <memory>

namespace orvex {

class Network;
class RowSet;

// Keeps a record locked for other workstations while this one edits it: before an edit the lock
// "<prefix><key>" is checked (held elsewhere: the edit is silently refused) and taken; it is
// released when the edit is posted or ends otherwise. The network service is read at each use,
// so a later change of role is followed.
void LockWhileEditing(RowSet& rows, const std::unique_ptr<Network>& network, QChar prefix,
                      const QString& keyColumn);

}  // namespace orvex
