#pragma once

#include <QtGlobal>

namespace orvex {

// After this many minutes without keyboard or mouse input the program hides patient data behind
// the login window (the workstation's IDLELOCK setting; 10 when it is missing or unreadable, 0 for
// never).
int IdleLockMinutes();
void SetIdleLockMinutes(int minutes);

// When the last input came, and whether the lock is due. Times are monotonic milliseconds.
class IdleClock {
public:
    void Touch(qint64 nowMs) { m_last = nowMs; }
    bool Due(qint64 nowMs, int minutes) const {
        return minutes > 0 && nowMs - m_last >= qint64(minutes) * 60000;
    }

private:
    qint64 m_last = 0;
};

}  // namespace orvex
