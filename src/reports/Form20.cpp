/*
 * Builds the three SQL statements that count the form 20 figures for one calendar year, and runs
 * them to fill F20Values. CountForm20 runs the visit counts, then the item sums per code, then the
 * extraction and orthodontic sums, and puts each result row into A, P or x by its typ or code.
 * Totals such as A[5], A[9], A[18] and the paired P rows are added up from their parts after those
 * parts are filled. A negative doctor drops the pac.uid filter. A code or count with no row reads
 * as 0.
 */
#include "reports/Form20.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <cmath>

#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {
namespace {

// 1 January of the year as an SQL date literal; used both as the inclusive start of a year and as
// the exclusive end of the one before.
QString YearStart(int year) {
    return SqlDate(QDate(year, 1, 1));
}

QString Doctor(int doctor) {
    return QString::number(doctor);
}

// "(vidv.vdate>=#1/1/Y#) AND (vidv.vdate<#1/1/Y+1#)"
QString YearRange(int year) {
    // The upper bound is exclusive, so year 2024 covers 1 January 2024 up to, not including, 1
    // January 2025.
    return QStringLiteral("(vidv.vdate>=") + YearStart(year) + QStringLiteral(") AND (vidv.vdate<") +
           YearStart(year + 1) + u')';
}

// A stored sum as the whole number the form shows; an empty sum is 0.
qint64 Whole(const QVariant& value) {
    // llround rounds halves away from zero: 2.5 gives 3 and 2.4 gives 2.
    return value.isNull() ? 0 : qint64(std::llround(value.toDouble()));
}

}  // namespace

QString Form20VisitCountSql(int year, int doctor) {
    const QString y1 = YearStart(year);
    const QString y2 = YearStart(year + 1);
    // Children are first visits where the visit day minus the birth day is under 5113 days
    // (kForm20ChildDays). The condition joins vidv to pac itself, so both branches below use it
    // with "FROM vidv, pac".
    const QString children = QStringLiteral("(((vidv.vdate)>=") + y1 + QStringLiteral(" And (vidv.vdate)<") + y2 +
                             QStringLiteral(") AND ((vidv.pid)=[pac].[pid]) AND ((vidv.perv)=True) AND "
                                            "(([vidv].[vdate]-[pac].[birth])<5113))");
    QStringList parts;
    if (doctor >= 0) {
        const QString own = QStringLiteral("(vidv.pid=pac.pid) AND (pac.uid=") + Doctor(doctor) + QStringLiteral(") AND ");
        // Each count carries its typ (3, 4 or 5), so the caller maps the rows by tag and not by
        // their order in the result.
        parts << QStringLiteral("SELECT count(vidv.vid), 3 AS typ FROM vidv,pac WHERE ") + own + YearRange(year)
              << QStringLiteral("SELECT count(vidv.vid), 4 AS typ FROM vidv,pac WHERE ") + own + YearRange(year) +
                     QStringLiteral(" AND (vidv.perv=true)")
              << QStringLiteral("SELECT count(vidv.vid) AS [Count-vid], 5 AS typ FROM vidv, pac WHERE (pac.uid=") +
                     Doctor(doctor) + QStringLiteral(") AND ") + children;
    } else {
        // Without a doctor, counts 3 and 4 read vidv alone, but count 5 still needs pac for the
        // birth date.
        parts << QStringLiteral("SELECT count(vidv.vid), 3 AS typ FROM vidv WHERE ") + YearRange(year)
              << QStringLiteral("SELECT count(vidv.vid), 4 AS typ FROM vidv WHERE ") + YearRange(year) +
                     QStringLiteral(" AND (vidv.perv=true)")
              << QStringLiteral("SELECT count(vidv.vid), 5 AS typ FROM vidv, pac WHERE ") + children;
    }
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

// For doctor 7 the statement reads "FROM zvit, vidv,pac WHERE (vidv.pid=pac.pid) AND (pac.uid=7)
// AND (vidv.vid=zvit.vid) AND …", with one sum per zvit.fid.
QString Form20ItemSumSql(int year, int doctor) {
    const QString where = doctor >= 0 ? QStringLiteral(",pac WHERE (vidv.pid=pac.pid) AND (pac.uid=") +
                                            Doctor(doctor) + QStringLiteral(") AND ")
                                      : QStringLiteral(" WHERE ");
    return QStringLiteral("SELECT zvit.fid, sum(zvit.cnt) FROM zvit, vidv") + where +
           QStringLiteral("(vidv.vid=zvit.vid) AND ") + YearRange(year) + QStringLiteral(" GROUP BY zvit.fid");
}

// Unlike the other two statements, pac is joined even for all doctors, because the children's rows
// need the birth date.
QString Form20ExtractionSql(int year, int doctor) {
    const QString w2 = doctor >= 0 ? QStringLiteral(",pac WHERE (vidv.pid=pac.pid) AND (pac.uid=") +
                                         Doctor(doctor) + QStringLiteral(") AND ")
                                   : QStringLiteral(",pac WHERE (vidv.pid=pac.pid) AND ");
    const QString child = QStringLiteral("((vidv.vdate-pac.birth)<5113) AND ");
    const QString extracted = QStringLiteral("(vidv.vid=zvit.vid) AND (zvit.fid>=30) AND (zvit.fid<=33) AND ");
    const QString orthodontic = QStringLiteral("(vidv.vid=zvit.vid) AND (zvit.fid=72) AND ");
    const QString head = QStringLiteral(" AS fid, sum(zvit.cnt) FROM zvit, vidv");
    QStringList parts;
    // Each part labels its sum with a fixed fid. 17 is children's extractions (codes 30–33), 16 is
    // all extractions, 73 is children's orthodontic treatment (code 72) and 72 is all orthodontic
    // treatment.
    parts << QStringLiteral("SELECT 17") + head + w2 + child + extracted + YearRange(year)
          << QStringLiteral("SELECT 16") + head + w2 + extracted + YearRange(year)
          << QStringLiteral("SELECT 73") + head + w2 + child + orthodontic + YearRange(year)
          << QStringLiteral("SELECT 72") + head + w2 + orthodontic + YearRange(year);
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

F20Values CountForm20(Database& db, int year, int doctor, double hoursWorked) {
    F20Values v;
    double* A = v.A;
    qint64* P = v.P;
    // A[1] is not counted from the database. It is the caller's hours worked.
    A[1] = hoursWorked;

    const Rows visits = db.Query(Form20VisitCountSql(year, doctor));
    for (int r = 0; r < visits.Count(); ++r) {
        const int typ = visits.Value(r, 1).toInt();
        // typ 3 goes to A[2], 4 to A[3] and 5 to A[4]. Any other typ is ignored.
        if (typ >= 3 && typ <= 5) A[typ - 1] = double(Whole(visits.Value(r, 0)));
    }

    QHash<int, qint64> sums;
    double labourUnits = 0;
    const Rows items = db.Query(Form20ItemSumSql(year, doctor));
    for (int r = 0; r < items.Count(); ++r) {
        // A group with a null fid has no code to file it under, so it is skipped.
        if (items.IsNull(r, 0)) continue;
        const int code = items.Value(r, 0).toInt();
        sums[code] = Whole(items.Value(r, 1));
        // Code 51 is also kept unrounded, because Whole would round away the fraction of the
        // labour units written to A[21].
        if (code == 51 && !items.IsNull(r, 1)) labourUnits = items.Value(r, 1).toDouble();
    }
    // QHash::value returns 0 for a code that has no row, so missing items add nothing.
    const auto S = [&sums](int code) { return double(sums.value(code)); };
    const auto Si = [&sums](int code) { return sums.value(code); };

    A[6] = S(9) + S(10);
    A[7] = S(11) + S(13) + S(15);
    A[8] = S(12) + S(14) + S(16);
    // The totals are added after their parts. For example, S(9)=4 and S(10)=1 give A[6]=5, and
    // with A[7]=3 and A[8]=2 that gives A[5]=10.
    A[5] = A[6] + A[7] + A[8];
    A[10] = S(21);
    A[11] = S(20);
    A[12] = S(18) + S(19);
    A[9] = A[10] + A[11] + A[12];
    A[13] = S(23) + S(24) + S(25) + S(26) + S(27);
    A[14] = S(28);
    A[19] = S(60);
    // A[19] is set first because A[18] includes it.
    A[18] = S(37) + S(38) + S(39) + A[19];
    A[20] = S(47) + S(48) + S(49) + S(50);
    A[21] = labourUnits;
    P[1] = Si(61);
    P[3] = Si(63);
    // Each "of them" row is added into its total. For example, Si(62)=5 and Si(63)=2 give P[3]=2
    // and P[2]=7. The same pattern holds for P4/P5, P6/P7 and P8/P9.
    P[2] = Si(62) + P[3];
    P[5] = Si(65);
    P[4] = Si(64) + P[5];
    P[7] = Si(67);
    P[6] = Si(66) + P[7];
    P[9] = Si(69);
    P[8] = Si(68) + P[9];
    P[10] = Si(70);
    P[12] = Si(71);
    v.x = Si(74);

    // Rows labelled 16/17 (extractions, all and children) and 72/73 (orthodontic treatment).
    const Rows extractions = db.Query(Form20ExtractionSql(year, doctor));
    for (int r = 0; r < extractions.Count(); ++r) {
        const qint64 sum = Whole(extractions.Value(r, 1));
        switch (extractions.Value(r, 0).toInt()) {
            // Label 16 goes to A[15], the total of extractions. Labels 72 and 73 go to P[13] and
            // P[14].
            case 17: A[17] = double(sum); break;
            case 16: A[15] = double(sum); break;
            case 73: P[14] = sum; break;
            case 72: P[13] = sum; break;
            default: break;
        }
    }
    // Adult extractions are all extractions minus the children's: A[15]=10 and A[17]=3 give
    // A[16]=7.
    A[16] = A[15] - A[17];
    return v;
}

}  // namespace orvex
