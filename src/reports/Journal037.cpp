#include "reports/Journal037.h"

#include "core/db/DateNumber.h"
#include "patients/PatientList.h"

namespace orvex {
namespace {

QString NumberText(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 12).replace(u'.', u',');
    return value.toString();
}

double NumberOf(const QString& text) {
    return QString(text).replace(u',', u'.').toDouble();
}

}  // namespace

QString WholeYears(const QDate& birth, const QDate& day) {
    return AgeText(birth, day);
}

QString JournalTime(const QString& timeText) {
    QString text = timeText.mid(timeText.indexOf(u' ') + 1);
    const qsizetype last = text.lastIndexOf(u':');
    if (last < 0) return {};
    text.truncate(last);
    // A time without seconds ("9:05") would lose its minutes here; keep hours and minutes.
    if (!text.contains(u':')) text = timeText.mid(timeText.indexOf(u' ') + 1);
    const qsizetype colon = text.indexOf(u':');
    return text.left(colon).rightJustified(2, u'0') + text.mid(colon);
}

QString InfoValue(const Rows& info, int typ) {
    const int typColumn = info.ColumnIndex(QStringLiteral("typ"));
    for (int r = 0; r < info.Count(); ++r)
        if (typColumn >= 0 && info.Value(r, typColumn).toInt() == typ) return NumberText(info.Value(r, 0));
    return {};
}

QStringList JournalRow(const Rows& visits, int row, const Rows& info, const QDate& today) {
    auto text = [&](const char* column) {
        const QVariant v = visits.Value(row, QString::fromLatin1(column));
        return v.isNull() ? QString() : v.toString();
    };
    const QVariant birth = visits.Value(row, QStringLiteral("birth"));
    // The journal records a past day: the age is the one on the visit's day, not on the printing day.
    const QVariant vdate = visits.Value(row, QStringLiteral("vdate"));
    const QDate day = vdate.isNull() ? today : DateOfNumber(vdate.toDouble());
    // The first visit as stored (perv: the patient had no visit when it was added), the mark form
    // 039 counts first visits by; a back-dated later visit is not the first one.
    const bool first = visits.Value(row, QStringLiteral("perv")).toInt() != 0;
    const QString anaesthesia = InfoValue(info, 11);
    const QString sanitation = InfoValue(info, 12);
    const QString sanitated = InfoValue(info, 13);
    return {
        JournalTime(DateTimeText(visits.Value(row, QStringLiteral("vtime")))),
        text("pname"),
        birth.isNull() ? QString() : WholeYears(DateOfNumber(birth.toDouble()), day),
        InfoValue(info, 5),
        text("pid"),
        visits.Value(row, QStringLiteral("selo")).toInt() != 0 ? QStringLiteral("с") : QStringLiteral("м"),
        first ? QStringLiteral("+") : QString(),
        text("diag"),
        text("likuv"),
        anaesthesia == u"0" ? QString() : anaesthesia,
        NumberOf(sanitation) > 0 || NumberOf(sanitated) > 0 ? QStringLiteral("сан.") : QString(),
        NumberOf(sanitated) >= 1 ? sanitated : QString(),
        InfoValue(info, 14),
    };
}

}  // namespace orvex
