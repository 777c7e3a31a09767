// Counting a whole year of form 039 and form 20 over a busy practice, beside the bare engine
// running the same statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <random>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "core/db/JetSql.h"
#include "reports/Form039.h"
#include "reports/Form20.h"

namespace orvex {
namespace {

constexpr int kYear = 2024;
constexpr int kPatients = 25000;
constexpr int kVisits = 200000;
constexpr int kItemsPerVisit = 2;
constexpr int kDoctors = 5;
// Codes of both forms, as the treatment menus give them.
constexpr int kCodes[] = {2,  6,  7,  8,  9,  10, 11, 12, 13, 15, 17, 18, 20, 21, 23, 24, 28, 30, 31, 32,
                          33, 34, 35, 37, 39, 40, 41, 42, 43, 46, 47, 49, 51, 60, 61, 62, 63, 64, 70, 72, 74};

void Check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// A year of 200 000 visits with 400 000 report items, written in one transaction through prepared
// statements; the same every run.
void FillYear(sqlite3* db) {
    std::mt19937 random(39);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* patient = nullptr;
    sqlite3_stmt* visit = nullptr;
    sqlite3_stmt* item = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO pac(pid,pname,uid,birth,selo) VALUES(?,?,?,?,?)", -1, &patient,
                                 nullptr));
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO vidv(pid,vdate,perv) VALUES(?,?,?)", -1, &visit, nullptr));
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO zvit(vid,fid,cnt) VALUES(?,?,?)", -1, &item, nullptr));
    const double start = DateNumber(QDate(kYear, 1, 1));
    for (int p = 1; p <= kPatients; ++p) {
        sqlite3_bind_int(patient, 1, 100000 + p);
        sqlite3_bind_text(patient, 2, "Пацієнт", -1, SQLITE_STATIC);
        sqlite3_bind_int(patient, 3, 1 + p % kDoctors);
        if (between(0, 9) == 0)
            sqlite3_bind_null(patient, 4);
        else
            sqlite3_bind_double(patient, 4, start - between(3 * 365, 80 * 365));
        sqlite3_bind_int(patient, 5, between(0, 4) == 0 ? 1 : 0);
        Check(db, sqlite3_step(patient));
        sqlite3_reset(patient);
    }
    for (int v = 0; v < kVisits; ++v) {
        const int p = 1 + v % kPatients;
        sqlite3_bind_int(visit, 1, 100000 + p);
        sqlite3_bind_double(visit, 2, start + between(0, 365));
        sqlite3_bind_int(visit, 3, v < kPatients ? 1 : 0);
        Check(db, sqlite3_step(visit));
        sqlite3_reset(visit);
        const sqlite3_int64 vid = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < kItemsPerVisit; ++i) {
            sqlite3_bind_int64(item, 1, vid);
            sqlite3_bind_int(item, 2, kCodes[between(0, int(std::size(kCodes)) - 1)]);
            sqlite3_bind_double(item, 3, between(1, 12) * 0.25);
            Check(db, sqlite3_step(item));
            sqlite3_reset(item);
        }
    }
    sqlite3_finalize(patient);
    sqlite3_finalize(visit);
    sqlite3_finalize(item);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

struct Practice {
    QTemporaryDir dir;
    Database db;

    Practice() {
        const QString file = dir.filePath(QStringLiteral("data.base"));
        QFile::copy(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db.Open(file);
        FillYear(db.handle());
    }
};

Practice& SharedPractice() {
    static Practice practice;
    return practice;
}

// Runs statements as the engine alone would, reading every value of every row.
double RunBare(benchmark::State& state, const QStringList& statements) {
    sqlite3* handle = SharedPractice().db.handle();
    double checksum = 0;
    for (const QString& statement : statements) {
        const QByteArray sql = JetSql(statement).toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(handle));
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
    if (visits < kVisits * 0.99) state.SkipWithError("not every visit was counted");
}

void Form20Bare(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RunBare(state, {Form20VisitCountSql(kYear, -1), Form20ItemSumSql(kYear, -1),
                                                 Form20ExtractionSql(kYear, -1)}));
}

BENCHMARK(Form039Program)->Name("Form039/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form039Bare)->Name("Form039/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form20Program)->Name("Form20/Program")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Form20Bare)->Name("Form20/BareQuery")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvex
