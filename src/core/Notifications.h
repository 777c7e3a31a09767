#pragma once

#include <QObject>

namespace orvex {

// The change notifications a window reacts to, one signal per notification word. The main window
// emits them when its refresh timers fire (or at once, for the menus); a window connects in its
// constructor to what it shows. The last ones are this workstation's own: a window that changed
// what another shows emits them instead of calling the other window.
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
    void groupsChanged();       // a patient group added, renamed or deleted: the card file's groups
    void patientListChanged();  // patients moved between groups, a portrait changed: the card file's list
    void photosChanged();       // a photograph captured: the photo window's list
    void networkSettingsChanged();  // the network settings saved: the state is unknown until a restart
};

}  // namespace orvex
