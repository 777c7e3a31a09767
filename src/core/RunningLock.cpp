#include "core/RunningLock.h"

#include <QFileInfo>
#include <QLockFile>

#include "core/Paths.h"

namespace orvex {

QString RunningLockPath() {
    return QFileInfo(LocalDatabasePath()).absolutePath() + "/Orvex.lock";
}

RunningLock TakeRunningLock(QLockFile& lock) {
    // Only the owner's death frees it, never its age: a surgery's program runs for days.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) return RunningLock::Taken;
    return lock.error() == QLockFile::LockFailedError ? RunningLock::HeldByAnother : RunningLock::Unavailable;
}

}  // namespace orvex
