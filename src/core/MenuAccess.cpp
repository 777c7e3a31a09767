/*
 * Maps a user's rights flags onto the main-menu items, and guards the template editors behind the
 * medit right, telling a user who lacks it where that right is granted.
 */
#include "core/MenuAccess.h"

#include "core/Prompt.h"

namespace orvex {

MenuAccess MenuAccessFor(const CurrentUser& user) {
    const Rights& r = user.rights;
    MenuAccess access;
    access.usersAndPasswords = user.IsAdministrator();
    access.baseSettings = r.ctrlviz;
    // Set false whatever the rights: the network item is never opened from the main window.
    access.network = false;
    access.financial = r.rep && r.pvis;
    access.dailyTreatment = r.rep;
    access.healthReports = r.rep;
    access.templateEditors = r.medit;
    return access;
}

bool MayEditMenus(const CurrentUser& user) {
    if (user.rights.medit) return true;
    ShowInfo(QStringLiteral(
        "Це меню дозволено редагувати лише користувачу, якому надано право змінювати меню !\n\r"
        "Змінити цей параметр можна тут:\n\r"
        "Головне вікно Orvex -> меню \"Налаштування\"->\"Користувачі та паролі\""));
    return false;
}

}  // namespace orvex
