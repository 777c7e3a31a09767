/*
 * Builds the patient list query for the current user's rights and the queries built on it:
 * bookable names, the group selector items and one patient's group name. The remaining functions
 * format card data: the list title, an age in whole years, capitals in a typed name and the size a
 * photo is scaled to.
 */
#include "patients/PatientList.h"

#include <QtMath>

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

QString PatientListSql(const CurrentUser& user, const QString& columns, const QString& condition) {
    // With allreg every patient is listed; otherwise only rows with pac.uid equal to the user's
    // number, the condition joined with AND: user 5 and pac.arch<>1 give WHERE pac.uid=5 AND
    // pac.arch<>1 ORDER BY pac.pname.
    if (user.rights.allreg) {
        QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM pac ");
        if (!condition.isEmpty()) sql += QStringLiteral("WHERE ") + condition + u' ';
        return sql + QStringLiteral("ORDER BY pac.pname");
    }
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM pac WHERE pac.uid=") +
                  QString::number(user.number);
    if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
    return sql + QStringLiteral(" ORDER BY pac.pname");
}

QStringList BookableNames(Database& db, const CurrentUser& user) {
    const Rows rows = db.Query(PatientListSql(user, QStringLiteral("pac.pname"), QStringLiteral("pac.arch<>1")));
    QStringList names;
    names.reserve(rows.Count());
    for (int r = 0; r < rows.Count(); ++r) names.append(rows.Value(r, 0).toString());
    return names;
}

QList<GroupItem> GroupItems(Database& db) {
    // The three standard items always come first, in this order, because GroupNumberOf and
    // IsUserGroup rely on their indexes.
    QList<GroupItem> items = {
        {QStringLiteral("Усі"), QString(), -1, 0},
        {QStringLiteral("Загальна"), QStringLiteral("arch=0"), -1, 0},
        {QStringLiteral("Архів"), QStringLiteral("arch=1"), -1, 1},
    };
    const Rows groups = db.Query(QStringLiteral("SELECT groups.* FROM groups"));
    for (int r = 0; r < groups.Count(); ++r) {
        const int gid = groups.Value(r, QStringLiteral("gid")).toInt();
        items.append({groups.Value(r, QStringLiteral("gname")).toString(),
                      QStringLiteral("arch=") + QString::number(gid), gid, gid});
    }
    return items;
}

QString GroupNameOfPatient(Database& db, const QString& column, const QVariant& value) {
    const QString match = column == u"pname" ? "[pac].[pname]=" + SqlText(value.toString())
                                             : "[pac].[pid]=" + QString::number(value.toInt());
    const Rows arch = db.Query("SELECT [pac].[arch] FROM [pac] WHERE " + match);
    if (arch.Count() == 0) return {};
    const int group = arch.Value(0, 0).toInt();
    if (group == 0) return QStringLiteral("Загальна");
    if (group == 1) return QStringLiteral("Архів");
    // A negative arch has no name; a positive one is looked up in groups, and a gid with no groups
    // row gives an empty name.
    if (group < 0) return {};
    const Rows named = db.Query("SELECT [groups].[gname] FROM [pac], [groups] WHERE (" + match +
                                ") AND ([pac].[arch]=[groups].[gid])");
    return named.Count() > 0 ? named.Value(0, 0).toString() : QString();
}

QString PatientListTitle(int visibleCount) {
    return QStringLiteral("Пацієнти [%1]").arg(visibleCount);
}

QString AgeText(const QDate& birth, const QDate& today) {
    if (!birth.isValid() || !today.isValid()) return {};
    int years = today.year() - birth.year();
    // The year difference drops by one until the birthday is reached: born on day 10 of month 5,
    // on day 9 of month 5 the age is one less.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --years;
    return QString::number(years);
}

TypedName CapitaliseTypedName(const QString& text, int caret) {
    TypedName result{text, caret, false};
    // A single character is a name's first letter: it is raised and the caret put after it.
    if (text.size() == 1) {
        result.text = UpperUkr(text);
        result.caret = 1;
        result.changed = result.text != text || caret != 1;
        return result;
    }
    // A last character right after a space starts a new word and is raised, the caret unchanged;
    // only the last character is examined, so "іван п" becomes "іван П" as it is typed.
    if (text.size() >= 2 && text[text.size() - 2] == u' ') {
        const QString last = text.right(1);
        const QString upper = UpperUkr(last);
        if (upper != last) {
            result.text = text.left(text.size() - 1) + upper;
            result.changed = true;
        }
    }
    return result;
}

QSize PhotoFit(const QSize& picture, int box) {
    if (picture.width() <= 0 || picture.height() <= 0 || box <= 0) return {};
    // A very thin picture keeps at least one pixel, so it still shows.
    if (picture.width() >= picture.height())
        return {box, qMax(1, qRound(double(picture.height()) * box / picture.width()))};
    return {qMax(1, qRound(double(picture.width()) * box / picture.height())), box};
}

}  // namespace orvex
