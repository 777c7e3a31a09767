// The settings store on a settings file of any bytes (a hand-edited, truncated or damaged file):
// writing one key never changes another key's value, the written value reads back as the file can
// hold it, the other lines stay as they were, and a damaged file is kept and reported once.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FuzzTargets.h"
#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TextFile.h"

namespace orvex::fuzz {
namespace {

// Counts what the settings store tells the user and the questions it asks (it should ask none).
class CountingPrompter : public Prompter {
public:
    void ShowWarning(const QString&) override { ++shown; }
    void ShowInfo(const QString&) override { ++shown; }
    void ShowError(const QString&) override { ++shown; }
    bool AskYesNo(const QString&) override {
        ++asked;
        return false;
    }
    Answer AskYesNoCancel(const QString&) override {
        ++asked;
        return Answer::Cancel;
    }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
        ++asked;
        return std::nullopt;
    }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return Chosen(); }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return Chosen(); }
    QString ChooseFolder(const QString&, const QString&) override { return Chosen(); }

    int shown = 0;
    int asked = 0;

private:
    QString Chosen() {
        ++asked;
        return {};
    }
};

// A program folder of its own for the whole run; its config/ is emptied for every input.
QString ConfigFolderForRun() {
    static QTemporaryDir dir;
    static const bool ready = [] {
        OverrideProgramFolder(dir.path());
        return QDir().mkpath(LocalConfigFolder());
    }();
    if (!ready) Fail("a temporary program folder", dir.errorString());
    QDir config(LocalConfigFolder());
    for (const QString& name : config.entryList(QDir::Files | QDir::Hidden)) config.remove(name);
    return LocalConfigFolder();
}

// The key alphabet: Latin letters, digits and _, and the Cyrillic letters of Windows-1251 (keys are
// written by the program, never typed, so a key the file cannot hold is no key).
bool IsKeyLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) return c.isLetterOrNumber() || c == u'_';
    return u >= 0x400 && u < 0x500 && c.isLetter() && DecodeWin1251(EncodeWin1251(QString(c))) == QString(c);
}

bool IsKey(const QString& key) {
    if (key.isEmpty() || key.size() > 40) return false;
    for (const QChar c : key)
        if (!IsKeyLetter(c)) return false;
    return true;
}

QString KeyFrom(const QByteArray& bytes) {
    QString key;
    for (const QChar c : QString::fromUtf8(bytes))
        if (IsKeyLetter(c) && key.size() < 40) key += c;
    return key.isEmpty() ? QStringLiteral("PORT") : key;
}

// The value a key has for a window: a group read, then the getter.
QString ValueOf(const QString& file, const QString& key) {
    return GetSettingText(key, ReadSettingsGroup(file, key + u';'));
}

bool Damaged(const QByteArray& bytes) {
    return bytes.contains('\0');
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The input: the file's bytes, NUL, the key to write, NUL, its value (UTF-8). Without two NULs the
// whole input is the file and PORT=1 is written. The first byte of the key chooses the writer.
int FuzzSettings(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray fileBytes = input;
    QByteArray keyBytes = "PORT";
    QString value = QStringLiteral("1");
    const qsizetype valueAt = input.lastIndexOf('\0');
    const qsizetype keyAt = valueAt > 0 ? input.lastIndexOf('\0', valueAt - 1) : -1;
    if (keyAt >= 0) {
        fileBytes = input.left(keyAt);
        keyBytes = input.mid(keyAt + 1, valueAt - keyAt - 1);
        value = QString::fromUtf8(input.mid(valueAt + 1));
    }
    const QString key = KeyFrom(keyBytes);
    const bool byGroup = !keyBytes.isEmpty() && (keyBytes[0] & 1);

    ConfigFolderForRun();
    const QString file = WorkstationSettingsPath();
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(fileBytes) != fileBytes.size())
            Fail("the settings file can be made", file);
    }
    const bool damaged = Damaged(fileBytes);
    const QStringList linesBefore = damaged ? QStringList() : ReadTextLines(file);

    // Every key the file holds, and a few it may not.
    QStringList keys = {key, QStringLiteral("ADM"), QStringLiteral("NETWORK"), QStringLiteral("NETBASE")};
    for (const QString& line : linesBefore.mid(0, 32)) {
        const QString candidate = line.section(u'=', 0, 0);
        if (line.contains(u'=') && IsKey(candidate)) keys << candidate;
    }
    GetSettingInt(key, ReadSettingsGroup(file, QString()));  // the whole file as one settings text
    QList<QString> before;
    for (const QString& k : keys) {
        const QString v = ValueOf(file, k);
        before << v;
        const QString line = ReadSetting(k);
        // Both readers agree on every value the file format allows.
        if (!line.contains(QStringLiteral("##")) && !line.endsWith(u'#'))
            Check(v == line, "the group reader agrees with the line reader", Shown(k) + " = " + Shown(line));
    }

    CountingPrompter prompter;
    InstallPrompter(&prompter);
    try {
        if (byGroup) {
            QString changes;
            AppendSetting(key, value, changes);
            WriteSettingsGroup(file, changes);
        } else {
            WriteSetting(key, value);
        }
    } catch (const Error& e) {
        InstallPrompter(nullptr);
        Fail("a settings file in a writable folder can be written", e.text());
    }
    InstallPrompter(nullptr);

    // A damaged file is kept, byte for byte, and reported once; a sound one is neither.
    const QString copy = file + QStringLiteral(".damaged");
    Check(prompter.asked == 0, "writing settings asks nothing");
    Check(prompter.shown == (damaged ? 1 : 0), "a damaged file is reported once, a sound one never",
          QString::number(prompter.shown));
    Check(QFileInfo::exists(copy) == damaged, "a damaged file is kept, a sound one not copied");
    if (damaged) Check(Bytes(copy) == fileBytes, "the damaged file is kept as it was");

    // The written value reads back as the file can hold it, from both readers.
    const QByteArray after = Bytes(file);
    Check(!Damaged(after), "a write leaves a sound file", Shown(value));
    const QString written = ValueOf(file, key);
    Check(written == ReadSetting(key), "the written value reads alike from both readers", Shown(written));
    Check(!written.contains(QStringLiteral("##")) && !written.endsWith(u'#'),
          "the written value is one entry", Shown(written));
    for (const QChar c : written)
        Check(c.category() != QChar::Other_Control, "the written value holds no control character",
              Shown(written));
    Check(DecodeWin1251(EncodeWin1251(written)) == written, "the written value is Windows-1251",
          Shown(written));
    bool plain = true;
    for (const QChar c : value) plain = plain && c.category() != QChar::Other_Control && c != u'#';
    if (plain && DecodeWin1251(EncodeWin1251(value)) == value)
        Check(written == value, "a plain value reads back as written", Shown(value) + " → " + Shown(written));

    // No other key's value changed, and every other line is as it was.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (UpperUkr(keys[i]) == UpperUkr(key)) continue;
        Check(ValueOf(file, keys[i]) == before[i], "writing one key never changes another key's value",
              Shown(key) + " written, " + Shown(keys[i]) + " was " + Shown(before[i]) + ", is " +
                  Shown(ValueOf(file, keys[i])));
    }
    const QStringList linesAfter = ReadTextLines(file);
    qsizetype changed = -1;
    for (qsizetype i = 0; i < linesBefore.size(); ++i) {
        if (UpperUkr(linesBefore[i]).startsWith(UpperUkr(key) + u'=')) {
            changed = i;
            break;
        }
    }
    Check(linesAfter.size() == linesBefore.size() + (changed < 0 ? 1 : 0), "one line is added or replaced");
    for (qsizetype i = 0; i < linesBefore.size(); ++i)
        if (i != changed)
            Check(linesAfter[i] == linesBefore[i], "the other lines stay as they were",
                  Shown(linesBefore[i]));

    // Writing the same again changes nothing.
    WriteSetting(key, value);
    Check(Bytes(file) == after, "a second write of the same value changes nothing");
    return 0;
}

}  // namespace orvex::fuzz
