/*
 * Builds a temporary program folder with data, bkp and photo subfolders and puts the shipped
 * database both under the working name and as a dated daily backup. Each copy then gets a patient
 * under key 900001 with a different name, so a test can tell which copy sits where by reading that
 * one row through PatientIn. The backup's modification time is fixed last, after its write.
 * WriteZip builds full-backup archives from in-memory entries. DataFiles gives the data folder's
 * listing for exact comparison.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/ProgramFolder.h"

namespace orvex::recovery::test {

using orvex::test::ReadFile;
using orvex::test::WriteFile;

// A program folder with the shipped database, whose patient list tells the copies apart: the
// working database holds the patient "Робоча", the backup "Резервна".
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(Path("data"));
        QDir().mkpath(Path("bkp"));
        QDir().mkpath(Path("photo"));
        const QString shipped = orvex::test::ImageFolder() + "/data/data.base";
        ASSERT_TRUE(QFile::copy(shipped, Path("data/data.base")));
        // Both files start as the same bytes; only the patient added below tells them apart.
        ASSERT_TRUE(QFile::copy(shipped, Path("bkp/20260401.bkp")));
        // Owner read and write are set so the sqlite writes below, and the renames and removals of
        // a restore, can act on the copies.
        SetPermissions(Path("data/data.base"));
        SetPermissions(Path("bkp/20260401.bkp"));
        AddPatient(Path("data/data.base"), QStringLiteral("Робоча"));
        AddPatient(Path("bkp/20260401.bkp"), QStringLiteral("Резервна"));
        // This has to come after AddPatient, since writing the backup would move its modification
        // time again; setFileTime needs an open file, hence the ReadWrite open.
        QFile backup(Path("bkp/20260401.bkp"));
        ASSERT_TRUE(backup.open(QIODevice::ReadWrite));
        backup.setFileTime(QDateTime(QDate(2026, 4, 1), QTime(18, 30)), QFileDevice::FileModificationTime);
    }

    QString Folder() const { return m_dir.path(); }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }

    static void SetPermissions(const QString& file) {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    static void AddPatient(const QString& database, const QString& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
        // The name goes inside single quotes as it is, so it must contain no quote of its own.
        const QByteArray sql = QStringLiteral("INSERT INTO pac(pid, pname) VALUES(900001, '%1')").arg(name).toUtf8();
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        // The error text is copied before sqlite3_free releases it, and the connection is closed
        // before the assertion can return from the helper.
        const std::string text = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

    // The patient the database holds; empty when it cannot be read.
    static QString PatientIn(const QString& database) {
        sqlite3* db = nullptr;
        QString name;
        // A read-only open never creates a missing file; the open fails instead and the name stays
        // empty.
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // A missing pac table, a missing row or unreadable pages all leave the name empty,
            // which no expected name matches.
            if (sqlite3_prepare_v2(db, "SELECT pname FROM pac WHERE pid=900001", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        // Called on every path: sqlite3_open_v2 can hand back a handle even when it fails, and
        // closing a null handle does nothing.
        sqlite3_close(db);
        return name;
    }

    // A zip archive of (name, bytes) entries.
    static void WriteZip(const QString& file, const QList<std::pair<QByteArray, QByteArray>>& entries) {
        int error = 0;
        // ZIP_TRUNCATE replaces an archive already at that path instead of adding to it.
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        QList<QByteArray> keep;  // the sources read the bytes when the archive is closed
        for (const auto& [name, bytes] : entries) {
            keep << bytes;
            zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
            ASSERT_GE(zip_file_add(z, name.constData(), s, ZIP_FL_ENC_UTF_8), 0) << name.constData();
        }
        ASSERT_EQ(zip_close(z), 0);
    }

    QStringList DataFiles() const {
        // Hidden files are listed too, and the result is sorted by name, so tests can compare
        // whole lists.
        QStringList names = QDir(Path("data")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The running-lock file is left out, so listings do not depend on whether a lock was taken
        // or left.
        names.removeAll(QStringLiteral("Orvex.lock"));
        return names;
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace orvex::recovery::test
