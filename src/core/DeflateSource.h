#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

struct zip;
struct zip_source;

namespace orvex {

// A large file deflated ahead of packing, its pieces on every core at once, so the database does
// not hold the backup to one core. The result is one ordinary deflate stream (each piece primed
// with the 32 KiB before it, the pieces joined at flush points) that any unzip reads.
struct DeflatedFile {
    QString stream;  // the raw deflate stream, in a scratch file
    qint64 size = 0;
    qint64 packed = 0;
    quint32 crc = 0;
    QDateTime modified;
};

// Deflates `file` at the given level into `streamFile`. `progress` gets the fraction done between
// pieces and may throw to stop. Throws FileError when a file cannot be read or written.
DeflatedFile DeflateFile(const QString& file, const QString& streamFile, int level,
                         const std::function<void(double)>& progress);

// A zip source that hands the stream to the archive as already deflated data.
zip_source* DeflatedSource(zip* archive, const DeflatedFile& deflated);

}  // namespace orvex
