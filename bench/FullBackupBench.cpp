// The full backup of a practice (the database and the photo folder) beside `zip -9` packing the same
// files, and the daily copy of its database beside `cp`. The sizes come from ORVEX_BENCH_BACKUP_DB_MB and ORVEX_BENCH_BACKUP_PHOTO_MB (megabytes of
// database and of photographs; 200 and 300 by default, made in about half a minute).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdlib>

#include "DataGenerator.h"
#include "core/Backup.h"
#include "core/Errors.h"
#include "core/FullBackup.h"

namespace orvex {
namespace {

int Megabytes(const char* variable, int fallback) {
    const char* value = std::getenv(variable);
    const int mb = value ? std::atoi(value) : 0;
    return mb > 0 ? mb : fallback;
}

// A practice grown to about the wanted database size, and a photo folder of camera-sized JPEG
// files (their compressed contents are as good as random bytes to the packer).
struct BackupData {
    QTemporaryDir dir;
    QString database;
    QString photos;
    QString output;

    BackupData() {
        database = dir.filePath(QStringLiteral("data.base"));
        photos = dir.filePath(QStringLiteral("photo"));
        output = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(photos);
        QDir().mkpath(output);
        const qint64 dbBytes = qint64(Megabytes("ORVEX_BENCH_BACKUP_DB_MB", 200)) << 20;
        const qint64 photoBytes = qint64(Megabytes("ORVEX_BENCH_BACKUP_PHOTO_MB", 300)) << 20;

        // About 1.2 KB of database per patient with his visits, payments and appointments.
        PracticeSize size;
        size.patients = int(qMax<qint64>(1000, dbBytes / 1200));
        GeneratePractice(QStringLiteral(ORVEX_IMAGE_DIR "/data/data.base"), database, size);

        QRandomGenerator random(5);
        constexpr qint64 kPhoto = 2500 * 1024;
        for (qint64 written = 0, n = 0; written < photoBytes; written += kPhoto, ++n) {
            QByteArray bytes(kPhoto, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            QFile file(QDir(photos).filePath(QStringLiteral("GDRN%1.jpg").arg(n)));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw Error(QStringLiteral("cannot write ") + file.fileName());
        }
    }
};

BackupData& SharedData() {
    static BackupData data;
    return data;
}

void Sizes(benchmark::State& state, const BackupData& data) {
    qint64 photos = 0;
    for (const QFileInfo& f : QDir(data.photos).entryInfoList(QDir::Files)) photos += f.size();
    state.counters["db_MB"] = double(QFileInfo(data.database).size()) / (1 << 20);
    state.counters["photo_MB"] = double(photos) / (1 << 20);
}

void FullBackupProgram(benchmark::State& state) {
    BackupData& data = SharedData();
    const QString target = data.output + "/copy.bkf";
    for (auto _ : state) {
        QFile::remove(target);
        try {
            MakeFullBackup(data.output + "/copy", data.database, data.photos, {});
        } catch (const Error& e) {
            state.SkipWithError(e.text().toStdString().c_str());
            break;
        }
    }
    state.counters["archive_MB"] = double(QFileInfo(target).size()) / (1 << 20);
    Sizes(state, data);
}

void FullBackupZip(benchmark::State& state) {
    BackupData& data = SharedData();
    const QString target = data.output + "/copy.zip";
    const QByteArray command = QFile::encodeName("zip -9 -q -j '" + target + "' '" + data.database + "' '" +
                                                 data.photos + "'/*");
    for (auto _ : state) {
        QFile::remove(target);
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
    }
    state.counters["archive_MB"] = double(QFileInfo(target).size()) / (1 << 20);
    Sizes(state, data);
}

// The daily copy of the same database beside `cp` of the file: the program's copy is the file byte
// for byte as well, plus the read lock, the sync, the check and the rename.
void DailyBackupProgram(benchmark::State& state) {
    BackupData& data = SharedData();
    const QDate day(2026, 4, 2);
    const QString target = data.output + "/" + BackupFileName(day);
    for (auto _ : state) {
        QFile::remove(target);
        try {
            WriteDailyBackup(data.database, data.output, day, 7);
        } catch (const Error& e) {
            state.SkipWithError(e.text().toStdString().c_str());
            break;
        }
    }
    state.counters["db_MB"] = double(QFileInfo(data.database).size()) / (1 << 20);
}

void DailyBackupCp(benchmark::State& state) {
    BackupData& data = SharedData();
    const QString target = data.output + "/copy.base";
    const QByteArray command = QFile::encodeName("cp '" + data.database + "' '" + target + "'");
    for (auto _ : state) {
        QFile::remove(target);
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.counters["db_MB"] = double(QFileInfo(data.database).size()) / (1 << 20);
}

BENCHMARK(DailyBackupProgram)->Name("DailyBackup/Program")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DailyBackupCp)->Name("DailyBackup/Cp")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(FullBackupProgram)->Name("FullBackup/Program")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(FullBackupZip)->Name("FullBackup/Zip")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace orvex
