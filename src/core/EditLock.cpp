#include "core/EditLock.h"

#include <QObject>
#include <memory>

#include "core/Errors.h"
#include "core/Network.h"
#include "core/db/RowSet.h"

namespace orvex {

void LockWhileEditing(RowSet& rows, const std::unique_ptr<Network>& network, QChar prefix,
                      const QString& keyColumn) {
    // The identifier taken, kept because a deleted or closed row can no longer be read.
    auto held = std::make_shared<QString>();
    rows.AddEditCheck([&network, prefix, keyColumn, held](RowSet& r) {
        const QString lock = prefix + QString::number(r.Int(keyColumn));
        if (network->CheckLock(lock)) return false;
        network->TakeLock(lock);
        *held = lock;
        return true;
    });
    // The lock went to another workstation while the server was away: the typed edit stays on
    // screen, and is not written over the other one's.
    rows.AddPostCheck([&network, held](RowSet&) {
        if (!held->isEmpty() && network->LockLost(*held)) throw Refusal(kLockTakenElsewhere);
    });
    auto release = [&network, held] {
        if (held->isEmpty()) return;
        network->ReleaseLock(*held);
        held->clear();
    };
    QObject::connect(&rows, &RowSet::posted, &rows, release);
    QObject::connect(&rows, &RowSet::cancelled, &rows, release);
}

}  // namespace orvex
