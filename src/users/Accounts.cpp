/*
 * Checks and changes passwords against two stores: the ADM setting for the administrator and the
 * upass column of the users table for everyone else. LogIn picks the store by login list position,
 * verifies the password with PasswordMatches, names the audit actor and then replaces a weak
 * digest through Strengthen. ChangeOwnPassword and AdminPasswordPrompt read the same stores.
 * LoginAttempts keeps its counts only in memory, so lockouts last only as long as that object. The
 * remaining functions are queries and starting values for the users window.
 */
#include "users/Accounts.h"

#include <QSysInfo>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/LoginList.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "users/Digest.h"

namespace orvex {
namespace {

bool Flag(const Rows& rows, const char* column) {
    // Reads row 0 only; a null or non-numeric value converts to 0 and so reads false.
    return rows.Value(0, QString::fromLatin1(column)).toInt() != 0;
}

// Replaces an old digest with a strong one once the password is known to match. The login goes on
// whatever happens here: a digest left weak is replaced at the next login.
void Strengthen(Database* db, int number, const QString& password) {
    try {
        const QString digest = StrongDigest(password);
        // The administrator's digest lives in the settings, not the table. AdminPasswordPrompt
        // passes a null database, so only the ADM branch can write in that call.
        if (number == CurrentUser::kAdministrator)
            WriteSetting(QStringLiteral("ADM"), digest);
        else if (db)
            db->Exec(QStringLiteral("UPDATE users SET upass=") + SqlText(digest) +
                     " WHERE uid=" + QString::number(number));
    } catch (const Error&) {
    }
}

}  // namespace

Rights RightsOfRow(Database& db, int uid) {
    const Rows row = db.Query(QStringLiteral("SELECT * FROM users WHERE uid=") + QString::number(uid));
    // An unknown uid gives default Rights rather than an error.
    if (row.Count() == 0) return {};
    return {Flag(row, "allreg"), Flag(row, "ctrlviz"), Flag(row, "rep"),
            Flag(row, "medit"),  Flag(row, "vedit"),   Flag(row, "pvis")};
}

bool LogIn(Database& db, const LoginList& list, int position, const QString& password,
           const QString& administratorName, CurrentUser& user) {
    // Remembering the choice is a convenience: a full disk or a read-only settings file must keep
    // nobody out. The failure is said once per run, not at every login.
    static bool failureSaid = false;
    try {
        WriteSettingInt(QStringLiteral("LOGINDEX"), position);
    } catch (const Error& e) {
        // The settings error is shown the first time only; the static flag stays set for the rest
        // of the run.
        if (!failureSaid) ShowError(e);
        failureSaid = true;
    }

    QString stored;
    CurrentUser candidate;
    bool found = false;
    // Position 0 is the administrator: his digest comes from the settings and he gets every right.
    if (position == 0) {
        stored = ReadSetting(QStringLiteral("ADM"));
        candidate = {administratorName, CurrentUser::kAdministrator, Rights::All()};
        found = true;
    } else {
        // The row is found by the name shown at that position. A user renamed or deleted since the
        // list was built is not found, and the login fails.
        const Rows row =
            db.Query(QStringLiteral("SELECT * FROM users WHERE uname=") + SqlText(list.NameAt(position)));
        if (row.Count() > 0) {
            stored = row.Value(0, QStringLiteral("upass")).toString();
            const int uid = row.Value(0, QStringLiteral("uid")).toInt();
            candidate = {row.Value(0, QStringLiteral("uname")).toString(), uid, RightsOfRow(db, uid)};
            found = true;
        }
    }
    // A vanished user has no stored digest, which no password matches.
    if (!found || !PasswordMatches(password, stored)) return false;
    // The user is known from here: what follows, the digest's upgrade too, is written under his name.
    SetAuditActor(db, candidate.number, candidate.name, QSysInfo::machineHostName());
    if (IsWeakDigest(stored)) Strengthen(&db, candidate.number, password);
    // The user is assigned only after every check has passed, so a false return leaves the
    // caller's user untouched.
    user = candidate;
    return true;
}

bool AdminPasswordPrompt() {
    const auto typed = InputText(QStringLiteral("Захист"), QStringLiteral("Введіть пароль адміністратора"));
    if (!typed) return false;
    const QString stored = ReadSetting(QStringLiteral("ADM"));
    if (!PasswordMatches(*typed, stored)) return false;
    if (IsWeakDigest(stored)) Strengthen(nullptr, CurrentUser::kAdministrator, *typed);
    return true;
}

int LoginAttempts::SecondsToWait(const QString& name, qint64 nowMs) const {
    const auto it = m_states.constFind(name);
    if (it == m_states.constEnd() || it->lockedUntil <= nowMs) return 0;
    // Rounds up to whole seconds. A lock 1 ms from ending gives (1 + 999) / 1000 = 1; one that has
    // just begun gives 30000 / 1000 = 30.
    return int((it->lockedUntil - nowMs + 999) / 1000);
}

void LoginAttempts::Failed(const QString& name, qint64 nowMs) {
    State& state = m_states[name];
    // Once the free tries are used up, every further wrong password in a row waits again.
    if (++state.failures >= kFreeTries) state.lockedUntil = nowMs + kWaitMs;
}

void LoginAttempts::Succeeded(const QString& name) {
    // A right password removes the name's state entirely, so the count starts again from zero.
    m_states.remove(name);
}

QString LoginWaitText(int seconds) {
    return QStringLiteral("Забагато невдалих спроб входу. Зачекайте %1 с і спробуйте знову.").arg(seconds);
}

void ChangeOwnPassword(Database& db, const CurrentUser& user, const PasswordDialog& dialog) {
    QString stored;
    bool usable = false;
    if (user.IsAdministrator()) {
        stored = ReadSetting(QStringLiteral("ADM"));
        // An empty ADM setting counts as damaged. For a user, the row existing is enough, whatever
        // upass holds.
        usable = !stored.isEmpty();
    } else {
        const Rows row =
            db.Query(QStringLiteral("SELECT * FROM users WHERE uid=") + QString::number(user.number));
        usable = row.Count() > 0;
        if (usable) stored = row.Value(0, QStringLiteral("upass")).toString();
    }
    if (!usable) {
        ShowError(QStringLiteral("Пошкоджений пароль користувача !"));
        return;
    }

    // The dialog is told to ask for the old password only when the stored digest does not match
    // the empty password.
    const PasswordEntry entry = dialog(!PasswordMatches(QString(), stored));
    if (!entry.confirmed) return;
    if (!PasswordMatches(entry.oldPassword, stored)) {
        ShowWarning(QStringLiteral("Невірний пароль!"));
        return;
    }
    // StrongDigest can throw before anything is written, which leaves the stored digest unchanged.
    const QString digest = StrongDigest(entry.newPassword);
    if (user.IsAdministrator()) {
        WriteSetting(QStringLiteral("ADM"), digest);
    } else {
        db.Exec(QStringLiteral("UPDATE users SET upass=") + SqlText(digest) +
                " WHERE uid=" + QString::number(user.number));
        ShowInfo(QStringLiteral("Пароль змінено."));
    }
}

QString UsersByNameSql() {
    return QStringLiteral("SELECT * FROM users ORDER BY uname");
}

QList<QPair<QString, QVariant>> NewUserValues(const QString& name) {
    // The new user's digest is that of the empty password, so his first login uses an empty
    // password.
    return {
        {QStringLiteral("uname"), name}, {QStringLiteral("upass"), StrongDigest(QString())},
        {QStringLiteral("allreg"), 0},   {QStringLiteral("ctrlviz"), 0},
        {QStringLiteral("medit"), 0},    {QStringLiteral("vedit"), 0},
        {QStringLiteral("rep"), 0},      {QStringLiteral("rid"), QVariant()},
        {QStringLiteral("pvis"), 1},
    };
}

QList<Room> RoomsByName(Database& db) {
    const Rows rows = db.Query(QStringLiteral("SELECT * FROM rooms ORDER BY rname"));
    QList<Room> rooms;
    for (int r = 0; r < rows.Count(); ++r)
        rooms.append({rows.Value(r, QStringLiteral("rid")).toInt(),
                      rows.Value(r, QStringLiteral("rname")).toString()});
    return rooms;
}

bool UserNameFree(Database& db, const QString& name, int exceptUid) {
    const Rows users = db.Query(QStringLiteral("SELECT uid, uname FROM users"));
    for (int r = 0; r < users.Count(); ++r) {
        // Columns are read by position in the SELECT: 0 is uid and 1 is uname. An exceptUid of 0
        // excludes no one.
        if (exceptUid != 0 && users.Value(r, 0).toInt() == exceptUid) continue;
        if (users.Value(r, 1).toString().compare(name, Qt::CaseInsensitive) == 0) return false;
    }
    return true;
}

bool UserHasPatients(Database& db, int uid) {
    // Any pac row carrying this uid counts, however many there are.
    return db.Query(QStringLiteral("SELECT pac.pid FROM pac WHERE pac.uid=") + QString::number(uid)).Count() >
           0;
}

}  // namespace orvex
