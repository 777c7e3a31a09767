#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvex {

class Database;

// The visit page's statements and texts.

QString VisitsSql(int pid);       // the patient's visits, oldest first
QString ReportItemsSql(int vid);  // a visit's report items with their names, newest first
// The new visit's INSERT; the first visit of a patient is marked perv.
QString AddVisitSql(const QDateTime& now, int pid, bool firstVisit);

QString VisitTabCaption(const QDate& day);          // "2 квітня"
QString VisitCounterText(int selected, int count);  // "Відвідування : 2 з 5"

// The INSERTs a treatment item queues for its report-item entries ("15", "2x15", "1,5x51"; "0" and
// empty add nothing, nor does an entry that is not a number and a code), each counted for the
// number of teeth chosen (at least one).
QStringList ReportItemStatements(int vid, const QStringList& entries, int teeth);

// A report item of a visit: the form code and how many.
struct ReportItem {
    int vid = 0;
    int fid = 0;
    double count = 0;
};
QList<ReportItem> ParseReportItems(int vid, const QStringList& entries, int teeth);
QString ReportItemSql(const ReportItem& item);
// A visit's report items as its grid shows them while it is edited: the items queued for it and
// not yet written first (newest first, zid −1 for the first queued, −2 for the second, …), then
// the stored ones as ReportItemsSql gives them; the same statement as that without queued items.
QString ReportItemsSql(int vid, const QList<ReportItem>& queued);

// The report items the treatment menu chose for the visit being edited: they reach the database
// only when the visit is saved, and are dropped when the edit is cancelled.
class ReportItemQueue {
public:
    void Add(int vid, const QStringList& entries, int teeth) {
        m_items += ParseReportItems(vid, entries, teeth);
    }
    void Add(const ReportItem& item) { m_items.append(item); }
    void Clear() { m_items.clear(); }
    void Remove(int index) {
        if (index >= 0 && index < m_items.size()) m_items.removeAt(index);
    }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QList<ReportItem>& Items() const { return m_items; }
    // Writes every item, going on past one that fails, and empties the queue; returns how many
    // could not be written.
    int Write(Database& db);

private:
    QList<ReportItem> m_items;
};

// The visit page's work on the database.
bool HasVisits(Database& db, int pid);
// Adds today's visit of the patient (the first one marked perv); the rows added.
int AddVisit(Database& db, int pid, const QDateTime& now);
// Deletes a visit with its report items (left behind they would belong to nothing); the visits
// deleted.
int DeleteVisit(Database& db, int vid);
void DeleteReportItems(Database& db, int vid);  // all of a visit's
void DeleteReportItem(Database& db, int zid);

// Appends a template text to a field: the text alone into an empty field, else after a blank.
QString AppendText(const QString& field, const QString& text);

}  // namespace orvex
