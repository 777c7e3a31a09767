#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/Fmt.h"
#include "core/db/Database.h"
#include "reports/ReportEngine.h"
#include "support/EngineFolder.h"
#include "support/RecordingPresenter.h"

namespace orvex::test {

// A surgery with two doctors and three patients, their visits, report items, payments and plan.
//   doctors: 1 Коваленко Олег, 2 Бондар Ірина
//   patients: 1 Іваненко Іван (doctor 1, born 3 May 1980, village), 2 Петренко Ольга (doctor 2,
//             no birth date), 3 Сидоренко Марія (doctor 1)
//   visits on 2 April 2007 (and Іваненко's earlier one on 12 March 2007), payments in April 2007
class ReportsTest : public EngineFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 Visit(int pid, const QDate& day, const QString& time, const QString& diag, const QString& likuv,
                 double sum, const QString& skargy = {}, const QString& anamnez = {});
    void Item(qint64 vid, int fid, double cnt = 1);
    void Payment(int pid, double paid, double discount, const QDate& day);

    static QDate Day() { return QDate(2007, 4, 2); }

    RecordingPresenter presenter;
};

}  // namespace orvex::test
