#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include "core/IdleClock.h"

class QTimer;
class QWidget;

namespace orvex {

class Context;

// Locks the program after the workstation's idle minutes: every open window is covered (nothing in
// them is saved, closed or lost) and the login window asks for the current user's password. The
// same user gets his windows back as they were; another user first goes through the card file's
// save-or-leave question, as a change of user does.
class IdleLock : public QObject {
    Q_OBJECT
public:
    explicit IdleLock(Context& ctx, QObject* parent = nullptr);
    ~IdleLock() override;

    void LockNow();
    bool IsLocked() const { return m_locked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();
    void Cover();
    void Uncover();

    Context& m_ctx;
    IdleClock m_clock;
    QElapsedTimer m_elapsed;
    QTimer* m_timer = nullptr;
    bool m_locked = false;
    QList<QPointer<QWidget>> m_covers;
};

}  // namespace orvex
