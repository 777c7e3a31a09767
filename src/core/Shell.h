#pragma once

#include <QDate>
#include <QString>

namespace orvex {

// What the windows ask of the main window, the program's shell. The main window implements it and
// sets Context::shell while it exists; logic tests and windows tested alone have none (or a fake).
class Shell {
public:
    virtual ~Shell() = default;

    // Shows the card file on the patient, switching to his group; says so when he is gone.
    virtual void OpenCardById(int pid) = 0;
    virtual void OpenCardByName(const QString& name) = 0;
    // Hides the main window and asks for a login again (unless the card file keeps an edit).
    virtual void SwitchUser() = 0;
    // After a successful login: the main window shows itself for the current user.
    virtual void LoggedIn() = 0;
    // Whether the main window is on screen: someone works in the program.
    virtual bool IsShown() const = 0;
    // The day chosen in the main window's calendar.
    virtual QDate ChosenDay() const = 0;
    // Ends the program (F10 in any window), leaving any modal wait for the database first.
    virtual void EndProgram() = 0;
};

}  // namespace orvex
