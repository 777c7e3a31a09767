#pragma once

#include "scheduling/Appointments.h"

namespace orvex {

class Context;

// This workstation's appointment desk, what the scheduling windows hand to booking and cancelling:
// the database, user, network and server link, the doctor choice for a patient registered by a
// booking, and the group the card file shows (a new patient joins it while the card file is open).
AppointmentDesk DeskFor(Context& ctx);

}  // namespace orvex
