#pragma once

// Reading back what the program packed, for the tests of its backups.

#include <gtest/gtest.h>
#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>

namespace orvex::test {

struct ArchiveEntry {
    QByteArray bytes;
    int method = -1;  // the compression method it is stored with
};

// Every entry of an archive, by name.
inline QMap<QString, ArchiveEntry> ReadArchive(const QString& path) {
    QMap<QString, ArchiveEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_TRUE(archive) << "cannot open " << path.toStdString();
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        ArchiveEntry entry;
        entry.method = st.comp_method;
        entry.bytes.resize(qsizetype(st.size));
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, entry.bytes.data(), st.size), zip_int64_t(st.size));
        zip_fclose(file);
        entries.insert(QString::fromUtf8(st.name), entry);
    }
    zip_discard(archive);
    return entries;
}

}  // namespace orvex::test
