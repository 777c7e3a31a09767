#pragma once

#include <QObject>

namespace orvex {

// The change notifications a window reacts to, one signal per notification word. The main window
// emits them when its refresh timers fire (or at once, for the menus); a window connects in its
// constructor to what it shows.
class Notifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void cardRefresh();         // "cardrefresh": the patient lists
    void visitRefresh();        // "vidvrefresh": the visit history
    void appointmentRefresh();  // "nznrefresh": the appointment grids and lists
    void reminderRefresh();     // "nagad": the reminders
    void menuRefresh();         // "menurefresh": the template menus
};

}  // namespace orvex
