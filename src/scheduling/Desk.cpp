/*
 * Assembles an AppointmentDesk from the context: the database, the user, the network, today's date
 * and the server-link state. It adds a doctor chooser that asks the doctor-selection window. When
 * the card window is visible, it also takes the arch value of that window's selected group for new
 * patients.
 */
#include "scheduling/Desk.h"

#include "app/Windows.h"
#include "core/Context.h"
#include "patients/TKartForm.h"
#include "users/TDocSelForm.h"

#include <QComboBox>

namespace orvex {

AppointmentDesk DeskFor(Context& ctx) {
    AppointmentDesk desk{ctx.db, ctx.user, *ctx.network, false, {}, 0, QDate::currentDate()};
    desk.serverLinkDown = ctx.serverLinkDown;
    Windows& w = ctx.windows;
    // The lambda holds a reference to ctx.windows, so the desk must not outlive the context.
    desk.chooseDoctor = [&w]() -> std::optional<int> {
        if (!w.docSel) return std::nullopt;
        const TDocSelForm::Choice choice = w.docSel->Choose();
        return choice.chosen ? std::optional<int>(choice.number) : std::nullopt;
    };
    if (TKartForm* kart = w.kart.get(); kart && kart->isVisible()) {
        const int item = kart->ui.groupSelector->currentIndex();
        if (item >= 0 && item < kart->groups().size()) desk.newPatientGroup = kart->groups()[item].arch;
    }
    return desk;
}

}  // namespace orvex
