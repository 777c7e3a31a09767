#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/CurrentUser.h"
#include "core/db/Rows.h"

namespace orvex {

class Database;
class Network;

// Booking and cancelling appointments: the only writers of new and removed napr rows. Refusals are
// told to the user through Prompt; the change is announced with "nznrefresh".

// What booking and cancelling need from the workstation.
struct AppointmentDesk {
    Database& db;
    const CurrentUser& user;
    Network& network;
    bool serverLinkDown = false;
    // Asked for the doctor of a patient registered by a booking (users who work for all doctors and
    // the administrator); nothing when cancelled.
    std::function<std::optional<int>()> chooseDoctor;
    int newPatientGroup = 0;  // pac.arch of a patient registered by a booking
    QDate today = QDate::currentDate();
};

// Whether a booking of the doctor at that day and time is refused: every chair is taken
// (MAX_WORK_PLACES of the practice settings), or the doctor already has a patient then.
bool CheckWorkplaces(Database& db, int doctor, const QTime& time, const QDate& date);

// Books the named patient (registering him when the name matches nobody) with his own doctor.
// Seconds of the time are dropped. False when refused or cancelled.
bool BookAppointment(const AppointmentDesk& desk, const QString& name, const QTime& time, const QDate& date);

// Asks and cancels one appointment. False when refused or not confirmed.
bool CancelAppointment(const AppointmentDesk& desk, const QString& name, qint64 nid);

// Moves an appointment: books the patient at the new day and time and only when that succeeds
// removes the old appointment, so a refused booking never loses it.
bool MoveAppointment(const AppointmentDesk& desk, qint64 nid, const QString& name, const QTime& time,
                     const QDate& date);

// Asks and cancels every appointment of the patient of appointment nid, past and future, with every
// doctor. False when refused, not confirmed or the appointment is gone.
bool CancelAllAppointments(const AppointmentDesk& desk, const QString& name, qint64 nid);

// The patient's appointment list, newest booking first.
QString AppointmentListSql(int pid);
Rows AppointmentList(Database& db, int pid);
// The list's time column: the stored time without any date part ("9:30:00").
QString AppointmentTimeText(const QVariant& ont);
// Cancelling from the patient's appointment list: the question names the day. Sends "nznrefresh"
// like every other cancellation, so no workstation's grid keeps showing the booking.
bool CancelListedAppointment(const AppointmentDesk& desk, const QString& name, qint64 nid, const QDate& day);

QString BookAppointmentSql(int pid, int user, int doctor, const QDate& today, const QDate& day,
                           const QTime& time);
QString WorkplacesSql(const QDate& day);  // with the :tim parameter

}  // namespace orvex
