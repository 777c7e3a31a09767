#pragma once

#include <QString>
#include <QStringList>

#include "core/db/Rows.h"

namespace orvex {

class Database;

// The patient search: a piece of text looked for in one of eight places of the card file, optionally
// among one doctor's patients only.

// The places, in the order of the window's selector.
enum SearchPlace {
    kSearchName = 0,        // pac.pname
    kSearchNotes = 1,       // pac.notes
    kSearchPhotos = 2,      // photos.descript
    kSearchComplaints = 3,  // vidv.skargy
    kSearchObjective = 4,   // vidv.anamnez
    kSearchDiagnoses = 5,   // vidv.diag
    kSearchTreatment = 6,   // vidv.likuv
    kSearchPlan = 7,        // plan.ptext
};
constexpr int kSearchPlaceCount = 8;

// The selector's items and the title of the result column `inf` for each place.
const QStringList& SearchPlaceNames();
QString SearchInfoTitle(int place);

// The statement of a search: the patients in user groups, in the general group and in the archive,
// each with pid, arch, uid, pname, gname, uname and, outside the name, the matched text or visit date
// as inf; one row per matching row of the place, ordered by name. The text is found anywhere, letter
// case ignored, and taken literally ("%" and "_" are no wildcards). doctor empty: any doctor.
QString PatientSearchSql(int place, const QString& text, const QString& doctor);
Rows PatientSearch(Database& db, int place, const QString& text, const QString& doctor);

// A LIKE operand that finds `text` anywhere in a column, "%" and "_" in it taken literally.
QString ContainsPattern(const QString& text);

}  // namespace orvex
