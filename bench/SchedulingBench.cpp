// The receptionist's busiest reads on a large practice, each beside the bare engine doing the same
// work: the patient search in the visits' treatment texts, the day grid's reload and opening the
// week schedule.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "DataGenerator.h"
#include "core/db/Database.h"
#include "core/db/JetSql.h"
#include "patients/PatientSearch.h"
#include "scheduling/DayGrid.h"
#include "scheduling/WeekGrid.h"

namespace orvex {
namespace {

// 100 000 patients with five visits each (500 000 visits) and two appointments each (200 000),
// spread over ten years as a busy surgery books them.
struct Practice {
    QTemporaryDir dir;
    Database db;
    sqlite3* bare = nullptr;  // the same file with the engine's own NOCASE and LIKE

    Practice() {
        PracticeSize size;
        size.patients = 100000;
        size.visitsPerPatient = 5;
        size.itemsPerVisit = 0;
        size.appointmentsPerPatient = 2;
        size.appointmentDays = 3650;
        size.paymentsPerPatient = 0;
        const QString file = dir.filePath(QStringLiteral("data.base"));
        GeneratePractice(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file, size);
        db.Open(file);
        sqlite3_open_v2(file.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Practice() { sqlite3_close(bare); }
};

Practice& SharedPractice() {
    static Practice practice;
    return practice;
}

// The generator's appointments start here; the day and week are well inside them.
const QDate kDay(2025, 6, 11);

// Steps a statement to its end reading every column, as a caller of the bare engine would.
int RunBare(benchmark::State& state, sqlite3* handle, const QString& jetSql) {
    const QByteArray sql = JetSql(jetSql).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(handle));
        return 0;
    }
    const int columns = sqlite3_column_count(statement);
    int count = 0;
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++count;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                checksum += sqlite3_column_bytes(statement, c);
            } else {
                checksum += sqlite3_column_int64(statement, c);
            }
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(checksum);
    return count;
}

// "Лікуванні", a fragment typed in capitals. The engine's LIKE ignores the case of Latin letters
// only, so the bare run is given the fragment as the texts hold it: both find the same visits.
const QString kTyped = QStringLiteral("КАНАЛІВ");
const QString kStored = QStringLiteral("каналів");

void SearchProgram(benchmark::State& state) {
    Database& db = SharedPractice().db;
    int found = 0;
    for (auto _ : state) found = db.Query(PatientSearchSql(kSearchTreatment, kTyped, QString())).Count();
    state.counters["rows"] = found;
    if (found == 0) state.SkipWithError("nothing found");
}

void SearchBareLike(benchmark::State& state) {
    Practice& practice = SharedPractice();
    int found = 0;
    for (auto _ : state)
        found = RunBare(state, practice.bare, PatientSearchSql(kSearchTreatment, kStored, QString()));
    state.counters["rows"] = found;
    if (found == 0) state.SkipWithError("nothing found");
}

void DayGridProgram(benchmark::State& state) {
    Database& db = SharedPractice().db;
    qsizetype rows = 0;
    for (auto _ : state) rows = DayGridRows(db, kDay).size();
    state.counters["rows"] = double(rows);
}

void DayGridBareQuery(benchmark::State& state) {
    sqlite3* handle = SharedPractice().db.handle();
    int rows = 0;
    for (auto _ : state) rows = RunBare(state, handle, DayGridSql(kDay));
    state.counters["rows"] = rows;
}

void WeekProgram(benchmark::State& state) {
    Database& db = SharedPractice().db;
    qsizetype rows = 0;
    for (auto _ : state) rows = WeekGridRows(db, kDay).size();
    state.counters["rows"] = double(rows);
}

void WeekBareQuery(benchmark::State& state) {
    sqlite3* handle = SharedPractice().db.handle();
    int rows = 0;
    for (auto _ : state) rows = RunBare(state, handle, WeekGridSql(WeekStart(kDay)));
    state.counters["rows"] = rows;
}

BENCHMARK(SearchProgram)->Name("Search/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchBareLike)->Name("Search/BareLike")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DayGridProgram)->Name("DayGrid/Program")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DayGridBareQuery)->Name("DayGrid/BareQuery")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WeekProgram)->Name("Week/Program")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WeekBareQuery)->Name("Week/BareQuery")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace orvex
