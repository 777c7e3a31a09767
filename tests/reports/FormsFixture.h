#pragma once

#include <QDate>
#include <QString>

#include "support/EngineFolder.h"

namespace orvex::test {

// A fresh database with a few patients, visits and report items written as the card file writes
// them; for the statutory forms' counting. On the file unless a parameterised test names the server.
class FormsTest : public EngineFolderTest {
protected:
    // A patient of doctor `doctor`; no birth date when `birth` is null.
    int Patient(int doctor, const QDate& birth, bool village = false);
    int Visit(int pid, const QDate& day, bool first = false);
    void Item(int vid, int code, double amount = 1);
    // One visit with one item: the usual fixture line.
    int VisitWithItem(int pid, const QDate& day, int code, double amount = 1, bool first = false);

private:
    int m_nextPid = 9000;
};

}  // namespace orvex::test
