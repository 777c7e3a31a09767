/*
 * Keeps two parallel lists of login names and user numbers, always rebuilt together so that one
 * position indexes both. Rebuild refills them from the users table, sorted by name, after the
 * administrator. The lookups translate between position, number and name, and answer empty text,
 * kNotInList or -1 when the position or number is outside the list.
 */
#include "core/LoginList.h"

#include "core/CurrentUser.h"
#include "core/db/Database.h"

namespace orvex {

void LoginList::Rebuild(Database& db, const QString& administratorName) {
    const Rows users = db.Query(QStringLiteral("SELECT * FROM users ORDER BY uname"));
    // Assigning fresh lists instead of appending means a repeated Rebuild replaces the old entries
    // rather than duplicating them.
    m_names = {administratorName};
    m_numbers = {CurrentUser::kAdministrator};
    const int name = users.ColumnIndex(QStringLiteral("uname"));
    const int uid = users.ColumnIndex(QStringLiteral("uid"));
    for (int r = 0; r < users.Count(); ++r) {
        m_names.append(users.Value(r, name).toString());
        m_numbers.append(users.Value(r, uid).toInt());
    }
}

void LoginList::Clear() {
    m_names.clear();
    m_numbers.clear();
}

QString LoginList::NameAt(int position) const {
    return position >= 0 && position < Count() ? m_names[position] : QString();
}

int LoginList::UserNumberAt(int position) const {
    return position >= 0 && position < Count() ? m_numbers[position] : kNotInList;
}

QString LoginList::UserNameOf(int number) const {
    const int position = PositionOf(number);
    return position < 0 ? QString() : m_names[position];
}

int LoginList::PositionOf(int number) const {
    return int(m_numbers.indexOf(number));
}

}  // namespace orvex
