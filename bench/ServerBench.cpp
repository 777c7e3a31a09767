// The card list, the visit search and a year of form 039 on the server engine, each beside the bare
// client library running the very statement the program sends. The server is a private cluster the
// suite starts itself; the practices are generated as for the file engine and moved onto it.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "DataGenerator.h"
#include "core/CurrentUser.h"
#include "core/Money.h"
#include "core/db/Database.h"
#include "core/db/JetSql.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "core/db/ServerConnection.h"
#include "patients/PatientList.h"
#include "patients/PatientSearch.h"
#include "recovery/Move.h"
#include "reports/Form039.h"
#include "support/ServerCluster.h"

namespace orvex {
namespace {

constexpr int kListPatients = 50000;
constexpr int kVisibleRows = 40;

// A practice on the server: generated into a file by `fill`, then moved.
struct ServerPractice {
    QTemporaryDir dir;
    Database db;
    PGconn* bare = nullptr;
    std::unique_ptr<ServerConnection> schema;  // the column types the translator needs
    std::string error;

    explicit ServerPractice(const std::function<void(const QString& file)>& fill) {
        test::ServerCluster& cluster = test::ServerCluster::Get();
        if (!cluster.Available()) {
            error = "no PostgreSQL cluster: " + cluster.SkipReason().toStdString();
            return;
        }
        const QString file = dir.filePath(QStringLiteral("data.base"));
        fill(file);
        const QString conninfo = cluster.NewDatabase(true);
        const recovery::MoveResult moved = recovery::MoveToServer(file, conninfo);
        if (!moved.ok) {
            error = moved.message.toStdString();
            return;
        }
        db.OpenServer(conninfo);
        schema = std::make_unique<ServerConnection>(conninfo);
        bare = PQconnectdb(conninfo.toUtf8().constData());
        // Settled as a practice's database is after a night: a bulk load leaves every row's hint
        // bits and the visibility map to whichever query reads first, and autovacuum busy meanwhile.
        PQclear(PQexec(bare, "VACUUM (ANALYZE)"));
    }
    ~ServerPractice() { PQfinish(bare); }

    // What the program sends for a statement.
    QByteArray Native(const QString& jetSql) { return JetSql(jetSql, Engine::PostgreSQL, &schema->Schema()).toUtf8(); }

    // Runs a statement as a caller of the bare library would, reading every value; the row count.
    int RunBare(benchmark::State& state, const QByteArray& sql) {
        PGresult* result = PQexec(bare, sql.constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(result));
            PQclear(result);
            return 0;
        }
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        qint64 checksum = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
                checksum += PQgetlength(result, r, c);
            }
        benchmark::DoNotOptimize(checksum);
        PQclear(result);
        return rows;
    }
};

void Generate(const QString& file, const PracticeSize& size) {
    GeneratePractice(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file, size);
}

ServerPractice& ListPractice() {
    static ServerPractice practice([](const QString& file) {
        PracticeSize size;
        size.patients = kListPatients;
        Generate(file, size);
    });
    return practice;
}

// As the file engine's search measures: 100 000 patients with 500 000 visits and 200 000
// appointments (the generator gives the same rows only for the same sizes).
ServerPractice& SearchPractice() {
    static ServerPractice practice([](const QString& file) {
        PracticeSize size;
        size.patients = 100000;
        size.visitsPerPatient = 5;
        size.itemsPerVisit = 0;
        size.appointmentsPerPatient = 2;  // the same practice, row for row, as the file's search
        size.appointmentDays = 3650;
        size.paymentsPerPatient = 0;
        Generate(file, size);
    });
    return practice;
}

ServerPractice& YearPractice() {
    static ServerPractice practice([](const QString& file) {
        QFile::copy(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        FillStatutoryYear(db);
        sqlite3_close(db);
    });
    return practice;
}

bool Ready(benchmark::State& state, const ServerPractice& practice) {
    if (practice.error.empty()) return true;
    state.SkipWithError(practice.error.c_str());
    for (auto _ : state) {
    }
    return false;
}

QString ListSql() {
    CurrentUser user;
    user.number = CurrentUser::kAdministrator;
    user.rights = Rights::All();
    return PatientListSql(user);
}

void PgPatientListProgram(benchmark::State& state) {
    ServerPractice& practice = ListPractice();
    if (!Ready(state, practice)) return;
    RowSet rows(practice.db);
    rows.SetSql(ListSql());
    rows.SetUpdateTable(QStringLiteral("pac"), QStringLiteral("pid"));
    RowSetModel model(rows, {{QStringLiteral("pname"), QStringLiteral("Пацієнти")}});
    qint64 shown = 0;
    for (auto _ : state) {
        rows.Open();
        const int count = model.rowCount();
        for (int r = 0; r < std::min(count, kVisibleRows); ++r)
            shown += model.data(model.index(r, 0), Qt::DisplayRole).toString().size();
        shown += count;
    }
    benchmark::DoNotOptimize(shown);
    if (rows.Count() != kListPatients) state.SkipWithError("the list does not hold every patient");
    state.counters["rows"] = double(rows.Count());
}

void PgPatientListBare(benchmark::State& state) {
    ServerPractice& practice = ListPractice();
    if (!Ready(state, practice)) return;
    const QByteArray sql = practice.Native(ListSql());
    int count = 0;
    for (auto _ : state) count = practice.RunBare(state, sql);
    if (count != kListPatients) state.SkipWithError("the query did not return every patient");
    state.counters["rows"] = double(count);
}

const QString kTyped = QStringLiteral("КАНАЛІВ");

void PgSearchProgram(benchmark::State& state) {
    ServerPractice& practice = SearchPractice();
    if (!Ready(state, practice)) return;
    int found = 0;
    for (auto _ : state) found = practice.db.Query(PatientSearchSql(kSearchTreatment, kTyped, QString())).Count();
    state.counters["rows"] = found;
    if (found == 0) state.SkipWithError("nothing found");
}

void PgSearchBare(benchmark::State& state) {
    ServerPractice& practice = SearchPractice();
    if (!Ready(state, practice)) return;
    const QByteArray sql = practice.Native(PatientSearchSql(kSearchTreatment, kTyped, QString()));
    int found = 0;
    for (auto _ : state) found = practice.RunBare(state, sql);
    state.counters["rows"] = found;
    if (found == 0) state.SkipWithError("nothing found");
}

void PgForm039Program(benchmark::State& state) {
    ServerPractice& practice = YearPractice();
    if (!Ready(state, practice)) return;
    const F39Period year = Form039Period(2, StatutoryYear::kYear, 0);
    qint64 visits = 0;
    for (auto _ : state) {
        const F39Table table = CountForm039(practice.db, year, -1);
        visits = table.amount[3][1].units / Money::kScale;
        benchmark::DoNotOptimize(table);
    }
    if (visits != StatutoryYear::kVisits) state.SkipWithError("not every visit was counted");
    state.counters["visits"] = double(visits);
}

void PgForm039Bare(benchmark::State& state) {
    ServerPractice& practice = YearPractice();
    if (!Ready(state, practice)) return;
    const F39Period year = Form039Period(2, StatutoryYear::kYear, 0);
    const QByteArray visits = practice.Native(Form039VisitCountSql(year, -1));
    const QByteArray items = practice.Native(Form039ItemSql(year, -1));
    for (auto _ : state) {
        practice.RunBare(state, visits);
        practice.RunBare(state, items);
    }
}

BENCHMARK(PgPatientListProgram)->Name("PgPatientList/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PgPatientListBare)->Name("PgPatientList/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PgSearchProgram)->Name("PgSearch/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PgSearchBare)->Name("PgSearch/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PgForm039Program)->Name("PgForm039/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PgForm039Bare)->Name("PgForm039/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvex
