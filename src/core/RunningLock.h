#pragma once

#include <QString>

class QLockFile;

namespace orvex {

// The lock Orvex holds in its data folder (data/Orvex.lock) from its start to its end: a second
// Orvex of the same folder does not start, and OrvexRecovery does not restore under a running one.

enum class RunningLock {
    Taken,          // this program holds it now
    HeldByAnother,  // another program of this folder runs (or a restore is under way)
    Unavailable,    // no data folder to hold it in: the start goes on and says what is missing later
};

// Takes the lock (a lock left by a program that ended without removing it counts as free).
RunningLock TakeRunningLock(QLockFile& lock);
QString RunningLockPath();

inline const QString kAlreadyRunning =
    QStringLiteral("Програма Orvex уже запущена з цієї папки. Другий примірник не запускається.");

}  // namespace orvex
