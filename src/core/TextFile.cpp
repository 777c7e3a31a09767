#include "core/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/Errors.h"
#include "core/FileErrors.h"

namespace orvex {

QString Win1251Text(const QString& text) {
    // The modifier-letter apostrophe of Ukrainian keyboards becomes the typographic one the code
    // page has, so "Подвірʼя" keeps its apostrophe.
    QString mapped = text;
    mapped.replace(QChar(0x02BC), QChar(0x2019));
    QStringEncoder encoder("windows-1251");
    if (!QByteArray(encoder.encode(mapped)).contains('\x1A') || mapped.contains(QChar(0x1A))) return mapped;
    // The encoder marks a letter it lacks with the control byte 0x1A; such a letter becomes "?".
    QString result;
    result.reserve(mapped.size());
    for (qsizetype i = 0; i < mapped.size();) {
        const qsizetype width = mapped[i].isHighSurrogate() && i + 1 < mapped.size() ? 2 : 1;
        const QString letter = mapped.mid(i, width);
        QStringEncoder one("windows-1251");
        result += QByteArray(one.encode(letter)) == "\x1A" ? QStringLiteral("?") : letter;
        i += width;
    }
    return result;
}

QString UnstorableLetters(const QString& text) {
    const QString stored = Win1251Text(text);
    QString missing;
    // Win1251Text keeps the length except where a pair of surrogates became one "?".
    for (qsizetype i = 0, j = 0; i < text.size() && j < stored.size(); ++j) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (stored[j] == u'?' && text[i] != u'?' && !missing.contains(text.mid(i, width)))
            missing += text.mid(i, width);
        i += width;
    }
    return missing;
}

QByteArray EncodeWin1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    return encoder.encode(Win1251Text(text));
}

QString DecodeWin1251(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

QStringList ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(path, file.errorString()),
                        ExplainFileError(path, FileAccess::Read));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Не вдається прочитати файл %1: %2").arg(path, file.errorString()),
                        ExplainFileError(path, FileAccess::Read));

    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.append(DecodeWin1251(bytes.mid(start, stop - start)));
        start = end + 1;
    }
    return lines;
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += EncodeWin1251(line);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // The explicit flush matters: commit() does not notice a buffered write that fails on close
    // (a full disk), and would put the truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw FileError(QStringLiteral("Не вдається записати файл %1: %2").arg(path, file.errorString()),
                        ExplainFileError(path, FileAccess::Write));
}

}  // namespace orvex
