/*
 * Builds napr SQL text, runs it through Database, and raises refusals and questions through the
 * Prompt functions. Each successful change is followed by a Network notification so other
 * workstations refresh. Changing calls check the server link first, then ask or check, then
 * execute, then notify; a refusal at any step returns false with nothing written.
 */
#include "scheduling/Appointments.h"

#include "core/Fmt.h"
#include "core/Network.h"
#include "core/PracticeSettings.h"
#include "core/Prompt.h"
#include "core/ServerLink.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "patients/Registration.h"

namespace orvex {

namespace {

const QString kNoServer =
    QStringLiteral("Не можна змінювати направлення, оскільки відсутній зв`язок із сервером.");

// Appointments are made to the minute: a time with seconds would never meet the stored one.
QTime ToTheMinute(const QTime& time) {
    // An invalid time books midnight, and 9:30:15 becomes 9:30.
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
}

}  // namespace

// The day goes into the text as a literal, while the time stays the :tim parameter that
// CheckWorkplaces binds.
QString WorkplacesSql(const QDate& day) {
    return QStringLiteral("SELECT napr.nid, napr.ndid FROM napr WHERE ond=") + SqlDate(day) +
           QStringLiteral(" AND ont=:tim");
}

// user is the account that made the booking and doctor is the patient's doctor; today is stored in
// regdat.
QString BookAppointmentSql(int pid, int user, int doctor, const QDate& today, const QDate& day,
                           const QTime& time) {
    return QStringLiteral("INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(%1,%2,%3,")
               .arg(pid)
               .arg(user)
               .arg(doctor) +
           SqlDate(today) + u',' + SqlDate(day) + u',' + SqlTime(time) + u')';
}

// Returns true for a refusal. Every booking at that minute counts, whoever the doctor is: with 3
// places and 3 rows found, 3 < 4 refuses, while 2 rows pass on to the same-doctor check.
bool CheckWorkplaces(Database& db, int doctor, const QTime& time, const QDate& date) {
    const Rows booked = db.Query(WorkplacesSql(date), ToTheMinute(time));
    const int places = PracticeSettings::Read().maxWorkPlaces;
    if (places < booked.Count() + 1) {
        ShowWarning(QStringLiteral("Не вистачає робочих місць! В настройках вказано, що кількість робочих "
                                   "місць(установок) = %1.")
                        .arg(places));
        return true;
    }
    for (int r = 0; r < booked.Count(); ++r) {
        if (booked.Value(r, QStringLiteral("ndid")).toInt() == doctor) {
            ShowInfo(QStringLiteral("На даний час уже назначені пацієнти !"));
            return true;
        }
    }
    return false;
}

bool BookAppointment(const AppointmentDesk& desk, const QString& name, const QTime& time, const QDate& date) {
    if (desk.serverLinkDown) {
        ShowWarning(kNoServer);
        return false;
    }
    FoundPatient patient = FindPatientByName(desk.db, name);
    // Cancel means the user stopped: no new card is made for a name he meant as somebody else's.
    if (patient.cancelled) return false;
    // A name that matches nobody registers a new patient. The search is then repeated, because
    // only the found record carries his pid and his doctor's uid.
    if (!patient.found) {
        if (!AddPatient(desk.db, name, desk.user, desk.newPatientGroup, desk.chooseDoctor, desk.today))
            return false;
        desk.network.SendNotification(kCardRefresh);
        patient = FindPatientByName(desk.db, name);
        if (!patient.found) return false;
    }
    const QTime at = ToTheMinute(time);
    // The patient's uid is passed as the doctor, so the chair and same-doctor checks apply to his
    // own doctor.
    if (CheckWorkplaces(desk.db, patient.uid, at, date)) return false;
    desk.db.Exec(BookAppointmentSql(patient.pid, desk.user.number, patient.uid, desk.today, date, at));
    desk.network.SendNotification(kAppointmentRefresh);
    return true;
}

bool CancelAppointment(const AppointmentDesk& desk, const QString& name, qint64 nid) {
    if (desk.serverLinkDown) {
        ShowWarning(kNoServer);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Відмінити назначення пацієнта \"") + name + QStringLiteral("\" ?")))
        return false;
    desk.db.Exec(QStringLiteral("DELETE FROM napr WHERE napr.nid=%1").arg(nid));
    desk.network.SendNotification(kAppointmentRefresh);
    return true;
}

bool MoveAppointment(const AppointmentDesk& desk, qint64 nid, const QString& name, const QTime& time,
                     const QDate& date) {
    // BookAppointment does the server-link check and all the refusals. The old row is deleted only
    // after the new one exists.
    if (!BookAppointment(desk, name, time, date)) return false;
    desk.db.Exec(QStringLiteral("DELETE FROM napr WHERE napr.nid=%1").arg(nid));
    desk.network.SendNotification(kAppointmentRefresh);
    return true;
}

bool CancelAllAppointments(const AppointmentDesk& desk, const QString& name, qint64 nid) {
    if (desk.serverLinkDown) {
        ShowWarning(kNoServer);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Відмінити УСІ назначення пацієнта \"") + name + QStringLiteral("\" ?")))
        return false;
    // The row is read only for its patient. A vanished row or a null npid stops here; otherwise
    // every napr row of that npid is removed.
    const Rows found = desk.db.Query(QStringLiteral("SELECT napr.* FROM napr WHERE napr.nid=%1").arg(nid));
    if (found.Count() == 0 || found.Value(0, QStringLiteral("npid")).isNull()) return false;
    desk.db.Exec(QStringLiteral("DELETE FROM napr WHERE napr.npid=%1")
                     .arg(found.Value(0, QStringLiteral("npid")).toLongLong()));
    desk.network.SendNotification(kAppointmentRefresh);
    return true;
}

QString AppointmentListSql(int pid) {
    return QStringLiteral("SELECT napr.*\nFROM napr\nWHERE\nnapr.npid=%1\nORDER BY napr.nid DESC;").arg(pid);
}

Rows AppointmentList(Database& db, int pid) {
    return db.Query(AppointmentListSql(pid));
}

// Keeps what follows the first blank of the date-and-time text; a text with no blank comes back
// whole.
QString AppointmentTimeText(const QVariant& ont) {
    const QString text = DateTimeText(ont);
    const qsizetype blank = text.indexOf(u' ');
    return blank >= 0 ? text.mid(blank + 1) : text;
}

bool CancelListedAppointment(const AppointmentDesk& desk, const QString& name, qint64 nid, const QDate& day) {
    // The call stops whenever RefuseWhileLinkDown returns true; otherwise the question names the
    // day through LongDate.
    if (RefuseWhileLinkDown(desk.serverLinkDown)) return false;
    if (!AskYesNo(QStringLiteral("Відмінити назначення пацієнта \"") + name + QStringLiteral("\" на ") +
                  LongDate(day) + QStringLiteral(" ?")))
        return false;
    desk.db.Exec(QStringLiteral("DELETE FROM napr WHERE napr.nid=%1").arg(nid));
    desk.network.SendNotification(kAppointmentRefresh);
    return true;
}

}  // namespace orvex
