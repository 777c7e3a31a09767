#pragma once

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/CurrentUser.h"

namespace orvex {

class Database;

// The card file's patient list: its statement, its group selector and the small rules of the card.

// "SELECT pac.* FROM pac ORDER BY pac.pname" for a user who works for all doctors, else only the
// user's own patients; the extra condition goes after WHERE (or AND).
QString PatientListSql(const CurrentUser& user, const QString& columns = QStringLiteral("pac.*"),
                       const QString& condition = {});

// The names a booking offers: the user's patients (every patient's with the right to all doctors)
// outside the archive, ordered by name.
QStringList BookableNames(Database& db, const CurrentUser& user);

// An item of the group selector: "Усі", "Загальна", "Архів", then the user groups.
struct GroupItem {
    QString caption;
    QString filter;  // the list's client-side filter: "", "arch=0", "arch=1", "arch=<gid>"
    int gid = -1;    // -1 for the three standard items
    int arch = 0;    // the group a new patient added under this item gets
};
QList<GroupItem> GroupItems(Database& db);

// The caption of the group a patient is in, found by "pname" or "pid": "Загальна", "Архів" or the
// user group's name; empty when there is no such patient or group.
QString GroupNameOfPatient(Database& db, const QString& column, const QVariant& value);

QString PatientListTitle(int visibleCount);  // "Пацієнти [12]"

// Whole years by the calendar: one more on each birthday (29 February's on 1 March in other years);
// empty without a birth date.
QString AgeText(const QDate& birth, const QDate& today);

// Capitalises a name while it is typed: a one-letter text is upper-cased (caret after it), and a
// last letter typed after a blank is upper-cased (caret unchanged).
struct TypedName {
    QString text;
    int caret = 0;
    bool changed = false;
};
TypedName CapitaliseTypedName(const QString& text, int caret);

// The size a picture is drawn at in the card's photo square, keeping its proportions.
QSize PhotoFit(const QSize& picture, int box = 126);

}  // namespace orvex
