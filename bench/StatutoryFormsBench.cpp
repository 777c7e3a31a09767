// Counting a whole year of form 039 and form 20 over a busy practice, beside the bare engine
// running the same statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <random>

#include "DataGenerator.h"
#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/JetSql.h"
#include "reports/Form039.h"
#include "reports/Form20.h"

namespace orvex {
namespace {

// The year that FillStatutoryYear fills and the visit count the checks below expect from it.
constexpr int kYear = StatutoryYear::kYear;
constexpr int kVisits = StatutoryYear::kVisits;

// A copy of the image database in a temporary folder, filled with one statutory year; all four
// benchmarks share it through SharedPractice.
struct Practice {
    QTemporaryDir dir;
    Database db;

    Practice() {
        const QString file = dir.filePath(QStringLiteral("data.base"));
        QFile::copy(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file);
        // Gives the owner write access, so the copy can be written even when the image is
        // read-only.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db.Open(file);
        FillStatutoryYear(db.handle());
    }
};

// A function-local static, so the practice is built on the first call and every later benchmark
// reuses it.
Practice& SharedPractice() {
    static Practice practice;
    return practice;
}

// Runs statements as the engine alone would, reading every value of every row.
double RunBare(benchmark::State& state, const QStringList& statements) {
    sqlite3* handle = SharedPractice().db.handle();
    double checksum = 0;
    for (const QString& statement : statements) {
        // Translating each statement happens inside every timed pass, just as preparing it does.
        const QByteArray sql = JetSql(statement).toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(handle));
            // If a statement fails to prepare, the run is skipped and the statements after it are
            // never run.
            return 0;
        }
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) checksum += sqlite3_column_double(s, c);
        sqlite3_finalize(s);
    }
    return checksum;
}

void Form039Program(benchmark::State& state) {
    Database& db = SharedPractice().db;
    const F39Period year = Form039Period(2, kYear, 0);
    qint64 visits = 0;
    for (auto _ : state) {
        const F39Table table = CountForm039(db, year, -1);
        // Only the last pass's count is kept, and it is checked after the timed loop.
        visits = table.amount[3][1].units / Money::kScale;
        benchmark::DoNotOptimize(table);
    }
    if (visits != kVisits) state.SkipWithError("not every visit was counted");
    state.counters["visits"] = double(visits);
}

void Form039Bare(benchmark::State& state) {
    const F39Period year = Form039Period(2, kYear, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(state, {Form039VisitCountSql(year, -1), Form039ItemSql(year, -1)}));
}

void Form20Program(benchmark::State& state) {
    Database& db = SharedPractice().db;
    double visits = 0;
    for (auto _ : state) {
        const F20Values values = CountForm20(db, kYear, -1, 1650);
        visits = values.A[2];
        benchmark::DoNotOptimize(values);
    }
    // Allows up to 1% of visits to be missing: with 10 000 expected, 9 900 passes and 9 899 skips
    // the run.
    if (visits < kVisits * 0.99) state.SkipWithError("not every visit was counted");
}

void Form20Bare(benchmark::State& state) {
    // Runs three statements per pass, in a fixed order.
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(state, {Form20VisitCountSql(kYear, -1), Form20ItemSumSql(kYear, -1),
                                                 Form20ExtractionSql(kYear, -1)}));
}

// UseRealTime measures wall-clock time, so time the engine spends outside this thread's CPU is
// counted too.
BENCHMARK(Form039Program)->Name("Form039/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form039Bare)->Name("Form039/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form20Program)->Name("Form20/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form20Bare)->Name("Form20/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvex
