#include "app/IdleLock.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "app/Windows.h"
#include "core/Context.h"
#include "app/TMainForm.h"
#include "patients/TKartForm.h"
#include "users/TLoginForm.h"

namespace orvex {
namespace {

// An opaque sheet over a window's whole client area, following its size.
class CoverSheet : public QLabel {
public:
    explicit CoverSheet(QWidget* window) : QLabel(QStringLiteral("Програму заблоковано"), window) {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("background-color: #5a6b7d; color: white; font-size: 16pt;"));
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QLabel::eventFilter(watched, event);
    }
};

}  // namespace

IdleLock::IdleLock(Context& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    m_elapsed.start();
    m_clock.Touch(m_elapsed.elapsed());
    qApp->installEventFilter(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &IdleLock::Check);
    m_timer->start();
}

IdleLock::~IdleLock() {
    qApp->removeEventFilter(this);
    Uncover();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_clock.Touch(m_elapsed.elapsed());
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleLock::Check() {
    if (m_locked || m_ctx.user.number == CurrentUser::kNobody) return;
    // Read each time: the base settings may have changed it.
    if (m_clock.Due(m_elapsed.elapsed(), IdleLockMinutes())) LockNow();
}

void IdleLock::LockNow() {
    Windows& w = m_ctx.windows;
    if (m_locked || !w.login || !w.main || !w.main->isVisible()) return;
    m_locked = true;
    const int lockedUser = m_ctx.user.number;
    Cover();
    bool otherUser = false;
    for (;;) {
        w.login->exec();
        if (!w.main) return;  // the program ended from the login window
        if (m_ctx.user.number == CurrentUser::kNobody) continue;
        otherUser = m_ctx.user.number != lockedUser;
        if (!otherUser || !(w.kart && w.kart->isVisible())) break;
        // Another user: what the card file holds is saved or left by its own question, as on a
        // change of user, before he sees anything else.
        Uncover();
        if (w.kart->close()) break;
        Cover();
    }
    Uncover();
    m_locked = false;
    m_clock.Touch(m_elapsed.elapsed());
    if (otherUser) {
        // The main window shows the new user's name, rights and day, as after a change of user.
        w.main->hide();
        w.main->LoggedIn();
    }
}

void IdleLock::Cover() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == m_ctx.windows.login.get()) continue;
        m_covers.append(new CoverSheet(window));
    }
}

void IdleLock::Uncover() {
    for (const QPointer<QWidget>& cover : std::as_const(m_covers)) delete cover.data();
    m_covers.clear();
}

}  // namespace orvex
