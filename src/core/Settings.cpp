#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/TextFile.h"

namespace orvex {
namespace {

const QString kEnd = QStringLiteral("##");

// A NUL never occurs in a Windows-1251 settings text; such a file is damaged, not settings.
bool LooksBinary(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.contains(QChar(u'\0'))) return true;
    return false;
}

// The lines of a settings file for reading: whatever is wrong with the file reads as empty.
QStringList LinesForReading(const QString& file) {
    if (!FileUsable(file)) return {};
    try {
        QStringList lines = ReadTextLines(file);
        return LooksBinary(lines) ? QStringList() : lines;
    } catch (const FileError&) {
        return {};
    }
}

// Where a damaged settings file is kept: "sdata.opt.damaged", or a numbered name beside it when
// an earlier damaged copy is still there.
QString DamagedCopyPath(const QString& file) {
    QString path = file + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(path); ++n) path = file + QStringLiteral(".damaged%1").arg(n);
    return path;
}

// The lines to rewrite, and where a damaged file was copied to (empty when it was not). A file
// that exists but cannot be read is reported rather than overwritten, since writing would silently
// drop every setting in it. A damaged (binary) file holds no settings to keep, but it may still be
// worth something to whoever repairs it, so a copy of it stays beside the new file.
QStringList LinesForWriting(const QString& file, QString& damagedCopy) {
    if (!FileUsable(file)) return {};
    QStringList lines = ReadTextLines(file);
    if (!LooksBinary(lines)) return lines;
    damagedCopy = DamagedCopyPath(file);
    if (!QFile::copy(file, damagedCopy))
        throw FileError(
            QStringLiteral("Не вдається зберегти пошкоджений файл %1 як %2.").arg(file, damagedCopy));
    return {};
}

bool Carries(const QString& line, const QString& upperKey) {
    return UpperUkr(line).startsWith(upperKey + u'=');
}

qsizetype FirstCarrying(const QStringList& lines, const QString& key) {
    const QString upperKey = UpperUkr(key);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (Carries(lines[i], upperKey)) return i;
    return -1;
}

// What a line of the file can hold. A control character (a NUL above all) would make the file look
// damaged or split the line; a letter Windows-1251 lacks would reach the file as the control
// character 0x1A, so it is written as "?".
QString FileText(const QString& text) {
    QString safe = text;
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control) c = u' ';
    if (!safe.isEmpty() && EncodeWin1251(safe).contains('\x1A')) {  // the encoder's mark for "no such letter"
        safe = DecodeWin1251(EncodeWin1251(safe));
        safe.replace(QChar(u'\x1A'), u'?');
    }
    return safe;
}

// A value must stay on one line and must not hold the entry separator, or it would end its
// entry early and let the rest pass for another setting.
QString SafeValue(const QString& value) {
    QString safe = FileText(value);
    while (safe.contains(kEnd)) safe.replace(kEnd, QStringLiteral("#"));
    while (safe.endsWith(u'#')) safe.chop(1);
    return safe;
}

}  // namespace

QString ReadSettingsGroup(const QString& file, const QString& keys) {
    const QStringList lines = LinesForReading(file);
    QString result;
    if (lines.isEmpty()) return result;
    if (keys.isEmpty()) {
        for (const QString& line : lines) result += line + kEnd;
        return result;
    }
    qsizetype start = 0;
    for (qsizetype end = keys.indexOf(u';'); end >= 0; end = keys.indexOf(u';', start)) {
        const qsizetype at = FirstCarrying(lines, keys.mid(start, end - start));
        if (at >= 0) result += lines[at] + kEnd;
        start = end + 1;
    }
    return result;
}

QString GetSettingText(const QString& name, const QString& settingsText) {
    // Keys compare as the group reader and the writer compare them, and only where an entry
    // begins: "PORT" is neither in "NETPORT=1" nor in a value that happens to hold "PORT=".
    const QString key = UpperUkr(name) + u'=';
    const QString upper = UpperUkr(settingsText);  // letter for letter, so positions agree
    for (qsizetype at = upper.indexOf(key); at >= 0; at = upper.indexOf(key, at + 1)) {
        if (at > 0 && !QStringView(upper).mid(0, at).endsWith(kEnd)) continue;
        const qsizetype valueStart = at + key.size();
        const qsizetype end = settingsText.indexOf(kEnd, valueStart);
        return settingsText.mid(valueStart, end < 0 ? -1 : end - valueStart);
    }
    return {};
}

int GetSettingInt(const QString& name, const QString& settingsText) {
    return GetSettingText(name, settingsText).toInt();  // 0 when not a number
}

void AppendSetting(const QString& name, const QString& value, QString& changeList) {
    changeList += UpperUkr(name) + u'=' + SafeValue(value) + kEnd;
}

void WriteSettingsGroup(const QString& file, const QString& changeList) {
    QString damagedCopy;
    QStringList lines = LinesForWriting(file, damagedCopy);
    QStringList entries = changeList.split(kEnd);
    entries.removeLast();  // the text after the last separator is no entry
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq <= 0) continue;                                                    // no key: nothing to write
        const QString line = FileText(UpperUkr(entry.left(eq)) + entry.mid(eq));  // one setting, one line
        const qsizetype at = FirstCarrying(lines, entry.left(eq));
        if (at >= 0)
            lines[at] = line;
        else
            lines.append(line);
    }
    try {
        WriteTextLines(file, lines);
    } catch (const FileError&) {
        if (!damagedCopy.isEmpty()) QFile::remove(damagedCopy);  // the damaged file is still in place
        throw;
    }
    if (!damagedCopy.isEmpty())
        ShowWarning(QStringLiteral("Файл налаштувань %1 пошкоджено, тому його записано заново. "
                                   "Попередній вміст збережено у файлі %2.")
                        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(damagedCopy)));
}

void CheckSettingsFiles() {
    for (const QString& file : {WorkstationSettingsPath(), PracticeSettingsPath()}) {
        if (!FileUsable(file)) continue;
        QStringList lines;
        try {
            lines = ReadTextLines(file);
        } catch (const FileError&) {
            continue;  // unreadable, not damaged: the first write says why
        }
        if (!LooksBinary(lines)) continue;
        // Rewritten now (a copy kept beside it), so the user hears of it at start, not at some
        // later write, and meanwhile knows why every setting of it is back to its default.
        Guarded([&] { WriteSettingsGroup(file, {}); });
    }
}

QString ReadSetting(const QString& name) {
    const QStringList lines = LinesForReading(WorkstationSettingsPath());
    const qsizetype at = FirstCarrying(lines, name);
    return at < 0 ? QString() : lines[at].mid(name.size() + 1);
}

int ReadSettingInt(const QString& name) {
    const QString value = ReadSetting(name);
    if (value.isEmpty()) return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        throw ConversionError(
            QStringLiteral("Значення \"%1\" параметра %2 не є цілим числом.").arg(value, UpperUkr(name)));
    return number;
}

void WriteSetting(const QString& name, const QString& value) {
    QString changes;
    AppendSetting(name, value, changes);
    WriteSettingsGroup(WorkstationSettingsPath(), changes);
}

void WriteSettingInt(const QString& name, int value) {
    WriteSetting(name, QString::number(value));
}

}  // namespace orvex
