/*
 * Builds the SQL for a patient's visits and their report items (zvit rows joined to f39 names),
 * and runs the inserts and deletes behind them. Numbers are spliced into the statement text with
 * QString::number. Template entries of the form "factor x code" are parsed into ReportItem values.
 * Those values wait in a ReportItemQueue until Write inserts them, and until then
 * ReportItemsSql(vid, queued) adds them to the listing.
 */
#include "patients/Visits.h"

#include <QtNumeric>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/db/Database.h"

namespace orvex {

// Oldest first by date, with vid breaking ties, so the last row is the newest visit.
QString VisitsSql(int pid) {
    return QStringLiteral("SELECT * FROM vidv WHERE pid=") + QString::number(pid) +
           QStringLiteral(" ORDER BY vidv.vdate, vidv.vid");
}

// Stored items, newest first.
QString ReportItemsSql(int vid) {
    return QStringLiteral(
               "SELECT [zvit].[zid], [f39].[name], [zvit].[cnt] FROM [f39], [zvit] "
               "WHERE ([zvit].[vid]=") +
           QString::number(vid) + QStringLiteral(") AND ([f39].[id]=[zvit].[fid]) ORDER BY zid DESC;");
}

// perv is true only for a patient's first visit.
QString AddVisitSql(const QDateTime& now, int pid, bool firstVisit) {
    return QStringLiteral("INSERT INTO vidv(vdate,vtime,pid,perv) VALUES(") + SqlDate(now.date()) + u',' +
           SqlTime(now.time()) + u',' + QString::number(pid) +
           (firstVisit ? QStringLiteral(",true);") : QStringLiteral(",false);"));
}

QString VisitTabCaption(const QDate& day) {
    if (!day.isValid()) return {};
    // GenitiveMonths is indexed by month − 1, so 5 March reads "5" followed by the genitive form
    // of March.
    return QString::number(day.day()) + u' ' + GenitiveMonths()[day.month() - 1];
}

QString VisitCounterText(int selected, int count) {
    return QStringLiteral("Відвідування : %1 з %2").arg(selected).arg(count);
}

// "2x15" with teeth 3 gives code 15 and count 2·3 = 6; a comma in the factor is read as a decimal
// point. Empty entries and "0" are skipped, as are entries whose factor or code does not parse.
QList<ReportItem> ParseReportItems(int vid, const QStringList& entries, int teeth) {
    const int n = teeth < 1 ? 1 : teeth;  // an item given without teeth counts once
    QList<ReportItem> items;
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty() || entry == u'0') continue;
        const qsizetype x = entry.indexOf(u'x');
        double factor = 1;
        if (x >= 0) {
            bool ok = false;
            factor = CommaToPoint(entry.left(x)).toDouble(&ok);
            if (!ok || !qIsFinite(factor)) continue;
        }
        // The code is spliced into the statement, so only a number may pass: a damaged template
        // line must not become SQL.
        bool ok = false;
        // With no 'x', x is −1 and mid(0) takes the whole entry as the code, with factor 1.
        const int fid = entry.mid(x + 1).toInt(&ok);
        if (!ok) continue;
        items.append({vid, fid, factor * n});
    }
    return items;
}

QString ReportItemSql(const ReportItem& item) {
    return QStringLiteral("INSERT INTO zvit(vid,fid,cnt) VALUES(") + QString::number(item.vid) + u',' +
           QString::number(item.fid) + u',' + QString::number(item.count, 'g', 15) + QStringLiteral(");");
}

// Queue entry k lists as zid −(k+1), which DeleteReportItem reverses. Queued rows come first,
// latest queued first, then stored rows by zid descending. Entries for other visits are left out;
// with none left, only stored rows are listed.
QString ReportItemsSql(int vid, const QList<ReportItem>& queued) {
    QStringList parts;
    for (int k = 0; k < queued.size(); ++k) {
        const ReportItem& item = queued[k];
        if (item.vid != vid) continue;
        parts.append(QStringLiteral("SELECT %1 AS zid, [f39].[name], %2 AS cnt, 1 AS queued, %3 AS ord FROM [f39] "
                                    "WHERE [f39].[id]=%4")
                         .arg(-(k + 1))
                         .arg(QString::number(item.count, 'g', 15))
                         .arg(k)
                         .arg(item.fid));
    }
    if (parts.isEmpty()) return ReportItemsSql(vid);
    parts.append(QStringLiteral("SELECT [zvit].[zid], [f39].[name], [zvit].[cnt], 0 AS queued, [zvit].[zid] AS ord "
                                "FROM [f39], [zvit] WHERE ([zvit].[vid]=") +
                 QString::number(vid) + QStringLiteral(") AND ([f39].[id]=[zvit].[fid])"));
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY queued DESC, ord DESC;");
}

QStringList ReportItemStatements(int vid, const QStringList& entries, int teeth) {
    QStringList statements;
    for (const ReportItem& item : ParseReportItems(vid, entries, teeth))
        statements.append(ReportItemSql(item));
    return statements;
}

// Each insert fails on its own, and the queue is emptied whatever the outcome; the answer is the
// number of inserts that failed.
int ReportItemQueue::Write(Database& db) {
    int failed = 0;
    for (const ReportItem& item : std::as_const(m_items)) {
        try {
            db.Exec(ReportItemSql(item));
        } catch (const Error&) {
            ++failed;
        }
    }
    m_items.clear();
    return failed;
}

bool HasVisits(Database& db, int pid) {
    return db.Query("SELECT vid FROM vidv WHERE pid=" + QString::number(pid)).Count() > 0;
}

int AddVisit(Database& db, int pid, const QDateTime& now) {
    // HasVisits runs before the insert, so a patient's first visit gets perv true.
    return db.Exec(AddVisitSql(now, pid, !HasVisits(db, pid)));
}

int DeleteVisit(Database& db, int vid) {
    DeleteReportItems(db, vid);
    return db.Exec("DELETE FROM vidv WHERE vid=" + QString::number(vid));
}

void DeleteReportItems(Database& db, int vid) {
    db.Exec("DELETE FROM zvit WHERE vid=" + QString::number(vid));
}

void DeleteReportItem(Database& db, int zid) {
    db.Exec("DELETE FROM zvit WHERE zvit.zid=" + QString::number(zid));
}

// Joins with one space: "a" and "b" give "a b"; an empty side returns the other unchanged.
QString AppendText(const QString& field, const QString& text) {
    if (text.isEmpty()) return field;
    if (field.isEmpty()) return text;
    return field + u' ' + text;
}

}  // namespace orvex
