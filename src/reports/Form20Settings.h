#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvex {

// What the form 20 window keeps in the practice settings (net.opt) so that it is entered once,
// and the base settings it shows.
struct F20Data {
    QString recipient;        // F20KOMU
    QString sender;           // F20KYM
    QString institutionType;  // F20ZAKL
    int region = 0;           // F20OBL: position in Form20Regions()
    QString district;         // F20REG
    QString place;            // F20NP
    QString postalAddress;    // F20POST
    int hoursWorked = 0;      // F20HW
    int xrayUnits = 0;        // F20RA
    // F20T1–F20T8: the staff table, eight rows of six cells (title and five numbers).
    QList<QStringList> staff;
    // Read only here: kept by the base settings.
    int chairs = 0;    // MAX_WORK_PLACES
    QString director;  // DIRECTOR
    QString zaklad;    // ZAKLAD

    // Reads every key; missing ones read empty or 0, the staff rows always hold their titles.
    static F20Data Read();
    // Writes the form's own keys in one write of the file. Throws FileError.
    void Write() const;
};

// "АР Крим", "Вінницька", … "Чернігівська".
const QStringList& Form20Regions();
// "дільничний", "районний", "міський", "обласний".
const QStringList& Form20InstitutionTypes();
// The titles of the staff table's eight rows and its six columns.
const QStringList& Form20StaffRowTitles();
const QStringList& Form20StaffColumnTitles();

}  // namespace orvex
