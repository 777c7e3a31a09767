/*
 * Compresses one file into a single raw deflate stream on several threads, then hands that stream
 * to libzip as already deflated data. DeflateFile reads rounds of 1 MiB pieces, each prefixed with
 * the 32 KiB before it as a dictionary. It deflates a round on all workers, then writes the
 * outputs in file order while combining their CRC-32s. Every piece but the last ends at a sync
 * flush, so the joined outputs decode as one stream. DeflatedSource wraps the result in a
 * callback-driven zip source that owns its state until libzip frees it.
 */
#include "core/DeflateSource.h"

#include <zip.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "core/FileErrors.h"

namespace orvex {
namespace {

constexpr qint64 kPiece = 1 << 20;       // input bytes per piece
// Matches deflate's farthest back-reference with 15 window bits, so a piece primed with this many
// bytes misses no match across its start.
constexpr qint64 kWindow = 32 * 1024;    // what deflate may refer back to
// With 8 workers a round holds 32 pieces, about 32 MiB of input in memory at once, plus their
// windows and outputs.
constexpr int kPiecesPerWorker = 4;      // pieces read per round, per worker

struct Piece {
    QByteArray input;  // the window before the piece, then the piece itself
    // How many leading bytes of `input` are dictionary only; 0 for the first piece.
    qsizetype window = 0;
    bool last = false;
    QByteArray output;
    uLong crc = 0;
    bool failed = false;
};

void Deflate(Piece& piece, int level) {
    z_stream s{};
    // Negative window bits give raw deflate with no zlib header or trailer.
    if (deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        piece.failed = true;
        return;
    }
    auto* data = reinterpret_cast<Bytef*>(piece.input.data());
    // The dictionary lets the piece's first bytes refer back into the previous piece, as a
    // single-pass stream would.
    if (piece.window > 0) deflateSetDictionary(&s, data, uInt(piece.window));
    const uInt length = uInt(piece.input.size() - piece.window);
    // The CRC covers only the piece's own bytes, never the dictionary.
    piece.crc = crc32(0L, data + piece.window, length);
    // Sized so one deflate call can take all input; the extra bytes leave room for the flush
    // marker.
    piece.output.resize(qsizetype(deflateBound(&s, length)) + 64);
    s.next_in = data + piece.window;
    s.avail_in = length;
    s.next_out = reinterpret_cast<Bytef*>(piece.output.data());
    s.avail_out = uInt(piece.output.size());
    // A flush point after every piece but the last, so the pieces join into one stream.
    const int rc = deflate(&s, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    // A middle piece succeeds only if all its input was consumed; the last must reach the stream
    // end.
    piece.failed = piece.last ? rc != Z_STREAM_END : (rc != Z_OK || s.avail_in != 0);
    piece.output.resize(qsizetype(s.total_out));
    deflateEnd(&s);
}

// The stream handed to the archive as it is.
struct SourceState {
    DeflatedFile file;
    QFile stream;
    zip_error_t error;
};

// libzip drives the source through this one function; `data` and `length` mean something different
// for each command.
zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* state = static_cast<SourceState*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        if (!state->stream.open(QIODevice::ReadOnly)) {
            zip_error_set(&state->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 got = state->stream.read(static_cast<char*>(data), qint64(length));
        if (got < 0) zip_error_set(&state->error, ZIP_ER_READ, 0);
        return got;
    }
    case ZIP_SOURCE_CLOSE:
        state->stream.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(state->file.size);
        st->comp_size = zip_uint64_t(state->file.packed);
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = state->file.crc;
        st->mtime = time_t(state->file.modified.toSecsSinceEpoch());
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&state->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&state->error);
        // FREE is the final command, so the state allocated in DeflatedSource is released here.
        delete state;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

DeflatedFile DeflateFile(const QString& file, const QString& streamFile, int level,
                         const std::function<void(double)>& progress) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(file, in.errorString()),
                        ExplainFileError(file, FileAccess::Read));
    QFile out(streamFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("Не вдається записати файл %1: %2").arg(streamFile, out.errorString()),
                        ExplainFileError(streamFile, FileAccess::Write));

    DeflatedFile result;
    result.stream = streamFile;
    result.size = in.size();
    result.modified = QFileInfo(file).lastModified();
    // hardware_concurrency may report 0; the clamp makes it at least 1 and at most 16 threads.
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    QByteArray window;  // the last 32 KiB read so far
    qint64 done = 0;
    uLong crc = crc32(0L, nullptr, 0);
    bool finished = false;
    while (!finished) {
        std::vector<Piece> pieces;
        for (int i = 0; i < workers * kPiecesPerWorker && !finished; ++i) {
            Piece piece;
            piece.window = window.size();
            // The first piece gets an empty window, so its `window` is 0.
            piece.input = window + in.read(kPiece);
            if (in.error() != QFileDevice::NoError)
                throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(file, in.errorString()),
                                ExplainFileError(file, FileAccess::Read));
            // A short read marks the end. A 2.5 MiB file gives pieces of 1, 1 and 0.5 MiB, the
            // third marked last. An empty file still yields one last piece, which Z_FINISH closes
            // as an empty stream.
            finished = in.atEnd() || piece.input.size() - piece.window < kPiece;
            piece.last = finished;
            // right() returns the whole array when it is shorter, so the window never exceeds 32
            // KiB and may span earlier pieces.
            window = piece.input.right(kWindow);
            pieces.push_back(std::move(piece));
        }
        // Threads claim piece indexes from a shared counter until it passes the end, so each piece
        // is deflated by exactly one thread.
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next++; i < pieces.size(); i = next++) Deflate(pieces[i], level);
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < workers; ++t) threads.emplace_back(work);
        // The calling thread works too, so `workers` counts it.
        work();
        for (std::thread& t : threads) t.join();
        // Writing starts only after all threads have joined, keeping the pieces in file order.
        for (const Piece& piece : pieces) {
            if (piece.failed) throw FileError(QStringLiteral("Помилка стиснення файлу %1").arg(file));
            if (out.write(piece.output) != piece.output.size())
                throw FileError(
                    QStringLiteral("Не вдається записати файл %1: %2").arg(streamFile, out.errorString()),
                    ExplainFileError(streamFile, FileAccess::Write));
            const qint64 length = piece.input.size() - piece.window;
            // Appends the piece's CRC given its length, giving the whole file's CRC without
            // rereading it.
            crc = crc32_combine(crc, piece.crc, z_off_t(length));
            done += length;
            result.packed += piece.output.size();
        }
        // Progress is reported once per round; a throw here leaves the stream file partly written.
        if (progress && result.size > 0) progress(double(done) / double(result.size));
    }
    if (!out.flush())
        throw FileError(QStringLiteral("Не вдається записати файл %1: %2").arg(streamFile, out.errorString()),
                        ExplainFileError(streamFile, FileAccess::Write));
    result.crc = quint32(crc);
    return result;
}

zip_source* DeflatedSource(zip* archive, const DeflatedFile& deflated) {
    // From here the source owns the state; libzip deletes it through ZIP_SOURCE_FREE.
    auto* state = new SourceState;
    state->file = deflated;
    state->stream.setFileName(deflated.stream);
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, SourceCallback, state);
    // Without a source nothing would ever free the state, so it is released here and nullptr
    // returned.
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

}  // namespace orvex
