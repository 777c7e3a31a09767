/*
 * Builds this workstation's AppointmentDesk from the context and adds a doctor chooser that asks
 * the docSel window; the chooser gives no doctor when that window is absent or nothing is chosen.
 */
#include "scheduling/WorkstationDesk.h"

#include "app/Windows.h"
#include "core/Context.h"
#include "users/TDocSelForm.h"

namespace orvex {

AppointmentDesk DeskFor(Context& ctx) {
    AppointmentDesk desk{ctx.db, ctx.user, *ctx.network, false, {}, 0, QDate::currentDate()};
    desk.serverLinkDown = ctx.serverLinkDown;
    Windows& w = ctx.windows;
    desk.chooseDoctor = [&w]() -> std::optional<int> {
        if (!w.docSel) return std::nullopt;
        const TDocSelForm::Choice choice = w.docSel->Choose();
        return choice.chosen ? std::optional<int>(choice.number) : std::nullopt;
    };
    desk.newPatientGroup = ctx.cardFileGroup;
    return desk;
}

}  // namespace orvex
