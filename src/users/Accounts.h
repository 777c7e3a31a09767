#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/CurrentUser.h"

namespace orvex {

class Database;
class LoginList;

// Logging in, the administrator's password prompt and password changes: what the login window,
// the users window and the main menu do with passwords, without their widgets.

// The rights stored in a users row (null reads false).
Rights RightsOfRow(Database& db, int uid);

// Checks the password of the user at `position` of the login list and remembers the position
// (LOGINDEX). On success `user` becomes that user; a failed attempt leaves it as it was.
bool LogIn(Database& db, const LoginList& list, int position, const QString& password,
           const QString& administratorName, CurrentUser& user);

// Asks for the administrator's password (input box "Захист"); true when it matches ADM.
bool AdminPasswordPrompt();

// Wrong passwords in a row, per name in the login list: after five, that name waits 30 s before
// each next try until a right password is given. Times are monotonic milliseconds.
class LoginAttempts {
public:
    static constexpr int kFreeTries = 5;
    static constexpr qint64 kWaitMs = 30000;

    int SecondsToWait(const QString& name, qint64 nowMs) const;  // 0 when the name may try now
    void Failed(const QString& name, qint64 nowMs);
    void Succeeded(const QString& name);

private:
    struct State {
        int failures = 0;
        qint64 lockedUntil = 0;
    };
    QHash<QString, State> m_states;
};

// What the login window says to a name that must still wait.
QString LoginWaitText(int seconds);

// What the password dialog hands back.
struct PasswordEntry {
    bool confirmed = false;
    QString oldPassword;
    QString newPassword;
};
// Shows the password dialog; the argument says whether it must ask for the old password.
using PasswordDialog = std::function<PasswordEntry(bool askOld)>;

// The main menu's "Змінити пароль" for the logged-in user.
void ChangeOwnPassword(Database& db, const CurrentUser& user, const PasswordDialog& dialog);

// The users window's list: every user, by name.
QString UsersByNameSql();

// The values a user added in the users window starts with: the name, the strong digest of the
// empty password, no room and no rights but seeing the financial information.
QList<QPair<QString, QVariant>> NewUserValues(const QString& name);

// A room of the users window's room selector.
struct Room {
    int rid = 0;
    QString name;
};
QList<Room> RoomsByName(Database& db);

// A user name not yet taken, letter case ignored (the users window's "Додати користувача"); a user
// being renamed (exceptUid) may keep his own name in other letters.
bool UserNameFree(Database& db, const QString& name, int exceptUid = 0);

// True when the user still owns patients and so cannot be deleted.
bool UserHasPatients(Database& db, int uid);

}  // namespace orvex
