// The trail of changes: what it costs a visit's save, and reading one card's history out of a large
// trail, each beside the same work without it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/db/Audit.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "core/db/Rows.h"

namespace orvex {
namespace {

constexpr int kSaves = 10000;
constexpr int kVisits = 200;

// A copy of the shipped database with a few patients and visits to save over and over.
QString VisitsFile(QTemporaryDir& dir, const QString& name) {
    const QString file = dir.filePath(name);
    QFile::copy(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    db.Open(file);
    db.ExecNative(QStringLiteral("INSERT INTO pac(pid,pname,uid,arch) VALUES(1,'Бондар Ірина',1,0)"));
    for (int v = 1; v <= kVisits; ++v)
        db.ExecNative(QStringLiteral("INSERT INTO vidv(vid,pid,vdate,likuv,sum) VALUES(?,1,46300,'',0)"), {v});
    return file;
}

// 10 000 saves of a visit's treatment text and price through the row set, as the visit page does.
void SaveVisits(benchmark::State& state, bool trail) {
    // On disk, as the program keeps its data, each save committed and flushed as it is in use: what
    // the trail adds to a save is what the user waits for.
    QTemporaryDir dir;
    Database db;
    db.Open(VisitsFile(dir, QStringLiteral("data.base")));
    SetAuditActor(db, 1, QStringLiteral("Петренко"), QStringLiteral("крісло-1"));
    if (!trail)
        for (const char* kind : {"I", "U", "D"})
            db.ExecNative(QStringLiteral("DROP TRIGGER temp.audit_vidv_") + QLatin1StringView(kind));
    RowSet rows(db);
    rows.SetSql(QStringLiteral("SELECT * FROM vidv ORDER BY vid"));
    rows.SetUpdateTable(QStringLiteral("vidv"), QStringLiteral("vid"));
    rows.Open();
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i, ++n) {
            rows.SetPosition(n % kVisits);
            rows.Edit();
            rows.SetValue(QStringLiteral("likuv"), QStringLiteral("Пломба, полірування %1").arg(n));
            rows.SetValue(QStringLiteral("sum"), 250 + n % 100);
            rows.Post();
        }
    }
    const qint64 written = db.QueryNative(QStringLiteral("SELECT count(*) FROM audit")).Value(0, 0).toLongLong();
    state.counters["trail"] = double(written);
    if (trail && written < kSaves) state.SkipWithError("the trail missed saves");
}

void SaveWithTrail(benchmark::State& state) {
    SaveVisits(state, true);
}
void SaveWithoutTrail(benchmark::State& state) {
    SaveVisits(state, false);
}

// A trail of 1 000 000 rows over 20 000 patients (50 changes each).
struct LargeTrail {
    QTemporaryDir dir;
    Database db;
    LargeTrail() {
        db.Open(VisitsFile(dir, QStringLiteral("trail.base")));
        db.ExecNative(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
            "INSERT INTO audit(aid,adat,auid,auname,aws,atable,akey,apid,apname,aaction,achanges,ahash) "
            "SELECT i+1000, 45000+i/500.0, 1, 'Петренко', 'крісло-1', 'vidv', i, i%20000+1, 'Пацієнт '||(i%20000+1), "
            "'змінено', '[[\"likuv\",\"пломба\",\"пломба, полірування\"],[\"sum\",250,300]]', hex(randomblob(32)) "
            "FROM n"));
    }
};

LargeTrail& SharedTrail() {
    static LargeTrail trail;
    return trail;
}

constexpr qint64 kPatient = 777;

void HistoryProgram(benchmark::State& state) {
    Database& db = SharedTrail().db;
    AuditFilter filter;
    filter.pid = kPatient;
    qsizetype rows = 0;
    // The statement the history window reads through; decoding its 50 rows for display is not the
    // engine's work and is left out of the comparison.
    for (auto _ : state) rows = AuditRows(db, filter).Count();
    state.counters["rows"] = double(rows);
}

void HistoryBareQuery(benchmark::State& state) {
    sqlite3* handle = SharedTrail().db.handle();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT aid, adat, auid, auname, aws, atable, akey, apid, apname, aaction, achanges "
                       "FROM main.audit WHERE 1=1 AND apid=? ORDER BY aid DESC LIMIT ?",
                       -1, &statement, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(statement, 1, kPatient);
        sqlite3_bind_int(statement, 2, 5000);
        rows = 0;
        qint64 checksum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < 11; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                    checksum += sqlite3_column_bytes(statement, c);
                } else {
                    checksum += sqlite3_column_int64(statement, c);
                }
            }
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(checksum);
    }
    sqlite3_finalize(statement);
    state.counters["rows"] = rows;
}

BENCHMARK(SaveWithTrail)->Name("AuditWrite/Program")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SaveWithoutTrail)->Name("AuditWrite/NoTrail")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(HistoryProgram)->Name("AuditRead/Program")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HistoryBareQuery)->Name("AuditRead/BareQuery")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace orvex
