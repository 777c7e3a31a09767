/*
 * Tests the settings files, which hold lines of KEY=value, and the "KEY=value##" change texts used
 * to read and write them. ReadSettingsGroup turns chosen lines into such a text, GetSettingText
 * and GetSettingInt pick one value out of it, and AppendSetting builds a change list that
 * WriteSettingsGroup applies to a file. ReadSetting, WriteSetting and their Int forms work on the
 * workstation file. Keys match without regard to letter case, and values are cleaned so that no
 * setting can be slipped in. A file holding control bytes reads as empty, and the next write keeps
 * its old bytes in a ".damaged" copy and warns once through the fixture's prompts.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Errors.h"
#include "core/Paths.h"
#include "core/TextFile.h"
#include "support/ProgramFolder.h"

namespace orvex {
namespace {

using test::ReadFile;
using test::WriteFile;

// Helpers for reading and writing the workstation settings file as whole lines.
class SettingsTest : public test::ProgramFolderTest {
protected:
    QString station() const { return WorkstationSettingsPath(); }
    void setStation(const QStringList& lines) { WriteTextLines(station(), lines); }
    QStringList stationLines() const { return ReadTextLines(station()); }
};

// Each key in the list ends with ";". For each key, the first line whose name matches without
// letter case is returned, in its own spelling and in the asked order. Keys with no line are left
// out, and an empty key list returns every KEY=value line. A value may itself contain "=", as
// "NETBASE=a=b" shows.
TEST_F(SettingsTest, GroupReadSelectsFirstCarryingLinesInAskedOrder) {
    struct Case {
        QString keys;
        QString expected;
    };
    const Case cases[] = {
        {"NETWORK;SERVER;", "NETWORK=1##SERVER=1##"},
        {"", "SERVER=1##NETWORK=1##network=2##NETBASE=a=b##поле=х##"},
        {"NETWORK;NETWORK;", "NETWORK=1##NETWORK=1##"},  // the first carrying line each time
        {"NETWORK;SERVER", "NETWORK=1##"},               // a name without ";" is ignored
        {"HOST;NET;", ""},                               // "NET" needs its own "=" to match
        {"netbase;ПОЛЕ;", "NETBASE=a=b##поле=х##"},
    };
    // The file has a lower-case "network=2" after "NETWORK=1", so the first-line rule can be seen.
    setStation({"SERVER=1", "NETWORK=1", "network=2", "NETBASE=a=b", "поле=х"});
    for (const Case& c : cases)
        EXPECT_EQ(ReadSettingsGroup(station(), c.keys), c.expected) << c.keys.toStdString();
}

// A key counts only at the start of an entry, that is at the start of the text or after "##", and
// its value runs to the next "##" or to the end. In "HOST=a PORT=3##PORT=4##", PORT=3 sits inside
// HOST's value, so the result is 4. GetSettingInt gives 0 for a missing or non-numeric value,
// where ReadSettingInt throws.
TEST_F(SettingsTest, ValueGettersReadSettingsTexts) {
    struct Case {
        QString name;
        QString text;
        QString value;
        int number;
    };
    const Case cases[] = {
        {"SERVER", "NETWORK=1##SERVER=0##", "0", 0},
        {"port", "PORT=8080##", "8080", 8080},
        {"NETBASE", "NETBASE=a=b##", "a=b", 0},
        {"HOST", "HOST=##PORT=5##", "", 0},
        {"PORT", "PORT=abc##", "abc", 0},
        {"PORT", "PORT=12", "12", 12},  // no closing separator
        {"RTIME", "PORT=1##", "", 0},
        // letter case is ignored, as the group reader and the writer ignore it
        {"NETWORK", "network=1##", "1", 1},
        {"FORMULA_TYPE", "Formula_Type=1##", "1", 1},
        {"поле", "ПОЛЕ=ї##", "ї", 0},
        // a key is found only where an entry begins
        {"NET", "SUBNET=7##", "", 0},
        {"PORT", "NETPORT=1##PORT=2##", "2", 2},
        {"PORT", "HOST=a PORT=3##PORT=4##", "4", 4},
        {"ADM", "ZAKLAD=x##ADM=y##ADM=z##", "y", 0},
        {"PORT", "NOTE=ends in ####PORT=6##", "6", 6},  // a hand-written value ending in "#"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " in " + c.text).toStdString());
        EXPECT_EQ(GetSettingText(c.name, c.text), c.value);
        EXPECT_EQ(GetSettingInt(c.name, c.text), c.number);
    }
}

// Every reader finds a key written by hand in lower case. A write replaces that line in place with
// an upper-case name.
TEST_F(SettingsTest, HandWrittenLowerCaseKeyIsReadByEveryReaderAndNormalisedByAWrite) {
    setStation({"network=1", "SERVER=0"});
    EXPECT_EQ(ReadSetting("NETWORK"), "1");
    EXPECT_EQ(GetSettingText("NETWORK", ReadSettingsGroup(station(), "NETWORK;")), "1");
    EXPECT_EQ(GetSettingInt("NETWORK", ReadSettingsGroup(station(), "")), 1);

    WriteSetting("network", "1");
    EXPECT_EQ(stationLines(), (QStringList{"NETWORK=1", "SERVER=0"}));
    EXPECT_EQ(GetSettingText("NETWORK", ReadSettingsGroup(station(), "NETWORK;")), "1");
}

// The write keeps the free-text line, the empty line, PORTX and the second PORT line. It replaces
// only the first PORT line, replaces ZAKLAD in place and appends the unknown RTIME at the end.
TEST_F(SettingsTest, WriteReplacesFirstCarryingLineAppendsNewKeysAndLeavesOtherLines) {
    setStation({"Кабінет №2 — не параметр", "PORT=1", "", "PORTX=4", "PORT=2", "ZAKLAD=Усмішка"});
    QString changes;
    AppendSetting("port", "3", changes);
    AppendSetting("RTIME", "2000", changes);
    AppendSetting("zaklad", "Клініка «Єва»", changes);
    // AppendSetting upper-cases each name and ends each entry with "##", so "port" becomes
    // "PORT=3##".
    EXPECT_EQ(changes, "PORT=3##RTIME=2000##ZAKLAD=Клініка «Єва»##");
    WriteSettingsGroup(station(), changes);

    EXPECT_EQ(stationLines(), (QStringList{"Кабінет №2 — не параметр", "PORT=3", "", "PORTX=4", "PORT=2",
                                           "ZAKLAD=Клініка «Єва»", "RTIME=2000"}));
    EXPECT_EQ(ReadSetting("PORT"), "3");
    EXPECT_EQ(ReadSettingInt("RTIME"), 2000);
}

// A value cannot open a new entry. "##" is stored as "#", a trailing "#" is dropped, and each CR
// or LF becomes a space, so "a\r\nADM=1" is stored as "a  ADM=1". A raw change list gets the same
// cleaning.
TEST_F(SettingsTest, ValueCannotSmuggleInAnotherSetting) {
    const QString adm = ReadSetting("ADM");
    QString changes;
    AppendSetting("ZAKLAD", "Клініка##ADM=0", changes);
    AppendSetting("HOST", "a\r\nADM=1", changes);
    AppendSetting("DIRECTOR", "Іваненко #", changes);
    AppendSetting("PORT", "5", changes);
    WriteSettingsGroup(station(), changes);
    WriteSettingsGroup(station(), "NETBASE=x\ny##");  // a raw change list, too

    // ADM keeps its earlier value, so no change list set it.
    EXPECT_EQ(ReadSetting("ADM"), adm);
    EXPECT_EQ(ReadSetting("ZAKLAD"), "Клініка#ADM=0");
    EXPECT_EQ(ReadSetting("HOST"), "a  ADM=1");
    EXPECT_EQ(ReadSetting("DIRECTOR"), "Іваненко ");
    EXPECT_EQ(ReadSetting("PORT"), "5");
    EXPECT_EQ(ReadSetting("NETBASE"), "x y");
}

// A control character written into the file used to make it look damaged: every setting then read
// as empty (the administrator's digest too) and the next write replaced the file by one line.
TEST_F(SettingsTest, ControlCharactersAndForeignLettersInAValueAreWrittenAsTheFileCanHoldThem) {
    // Control characters, C0, DEL and C1 alike, become spaces. A letter missing from Windows-1251,
    // including the line separator, becomes "?", and "##" still collapses to "#". Each case is
    // written through WriteSetting, through AppendSetting and through a raw list.
    const struct {
        QString value;
        QString stored;
    } cases[] = {
        {QStringLiteral("a") + QChar(u'\0') + "b", "a b"},
        {"\x01\x1b\x7f", "   "},
        {"\tКабінет\t2", " Кабінет 2"},
        {QStringLiteral("x") + QChar(0x85) + QChar(0x98) + "y", "x  y"},  // C1 controls
        {"Усмішка \u2028 😀 ẞ", "Усмішка ? ? ?"},                          // no such letters in Windows-1251
        {"a\x1a##b", "a #b"},
    };
    const QString adm = ReadSetting("ADM");
    // The fixture's file has an ADM value, so the comparison below can show whether a write has
    // lost it.
    ASSERT_FALSE(adm.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        WriteSetting("ZAKLAD", c.value);
        QString changes;
        AppendSetting("DIRECTOR", c.value, changes);
        WriteSettingsGroup(station(), changes);
        WriteSettingsGroup(station(), "HOST=" + c.value + "##");  // a raw change list, too

        EXPECT_EQ(ReadSetting("ZAKLAD"), c.stored);
        EXPECT_EQ(ReadSetting("DIRECTOR"), c.stored);
        EXPECT_EQ(GetSettingText("ZAKLAD", ReadSettingsGroup(station(), "ZAKLAD;")), c.stored);
        EXPECT_EQ(ReadSetting("ADM"), adm);
        // A NUL in the file would make it read as damaged on the next read.
        EXPECT_FALSE(ReadFile(station()).contains('\0'));
    }
    // No warning is shown and no damaged copy is made, because the file always stays readable.
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(station() + ".damaged"));
}

TEST_F(SettingsTest, DamagedFileIsKeptBesideTheNewOneAndTheUserToldOnce) {
    // The length is given explicitly because the literal holds NUL bytes, which would otherwise
    // end it early.
    const QByteArray damaged("ADM=1F2E\r\n\0\0\0\x01\xFF\r\n", 18);
    WriteFile(station(), damaged);
    // ADM stands in the first line, yet the whole file reads as empty once it holds a control
    // byte.
    EXPECT_EQ(ReadSetting("ADM"), "");  // a damaged file reads as empty

    WriteSetting("PORT", "5");
    // The new file holds only the written setting; nothing is carried over from the damaged one.
    EXPECT_EQ(stationLines(), QStringList{"PORT=5"});
    EXPECT_EQ(ReadFile(station() + ".damaged"), damaged);
    ASSERT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).size(), 1);
    EXPECT_TRUE(prompts.Texts()[0].contains(station() + ".damaged")) << prompts.Texts()[0].toStdString();

    // The rewritten file is sound, so this write neither copies it nor warns again.
    WriteSetting("HOST", "10.0.0.2");  // the new file is sound: no second copy, no second word
    EXPECT_EQ(stationLines(), (QStringList{"PORT=5", "HOST=10.0.0.2"}));
    EXPECT_EQ(prompts.Texts().size(), 1);

    // Damaged again later: the first copy stays as it was, the second goes beside it.
    const QByteArray again("\0\0\0\0", 4);
    // Damaged once more: the first copy is kept, and the new bytes go to ".damaged2".
    WriteFile(station(), again);
    WriteSettingsGroup(station(), "RTIME=2000##");
    EXPECT_EQ(stationLines(), QStringList{"RTIME=2000"});
    EXPECT_EQ(ReadFile(station() + ".damaged"), damaged);
    EXPECT_EQ(ReadFile(station() + ".damaged2"), again);
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning).size(), 2);
}

// A damaged file is said at start, not only at the next write: which file, and where its copy is.
TEST_F(SettingsTest, DamagedFilesAreToldAtStart) {
    const QByteArray damaged("ZAKLAD=x\r\n\0\0\x01", 13);
    WriteFile(PracticeSettingsPath(), damaged);
    // At start, a damaged file is copied beside itself, rewritten as empty, and reported in one
    // warning that names both paths.
    CheckSettingsFiles();
    ASSERT_EQ(prompts.Texts(), QStringList{"Файл налаштувань " + PracticeSettingsPath() +
                                           " пошкоджено, тому його записано заново. Попередній вміст "
                                           "збережено у файлі " + PracticeSettingsPath() + ".damaged."});
    EXPECT_EQ(ReadFile(PracticeSettingsPath() + ".damaged"), damaged);
    EXPECT_EQ(ReadFile(PracticeSettingsPath()), "");
    prompts.Clear();
    // The file is now empty and sound, so a second check stays silent.
    CheckSettingsFiles();  // sound files: nothing to say
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

TEST_F(SettingsTest, IntegerSettings) {
    // PORT is empty and RTIME is missing, so both read as 0. A name matches in any letter case.
    setStation({"PORT=", "LOGINDEX=3", "BACKUPCNT=сім"});
    EXPECT_EQ(ReadSettingInt("PORT"), 0);
    EXPECT_EQ(ReadSettingInt("logindex"), 3);
    EXPECT_EQ(ReadSettingInt("RTIME"), 0);
    try {
        ReadSettingInt("BACKUPCNT");
        FAIL() << "no error for a value that is not a number";
    } catch (const ConversionError& e) {
        // The error text names both the key and the value, so the user can find the bad line.
        EXPECT_TRUE(e.text().contains("сім")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("BACKUPCNT")) << e.text().toStdString();
    }
    WriteSettingInt("LOGINDEX", -1);
    // Index 1 is the LOGINDEX line: a negative value is written in place of the old one.
    EXPECT_EQ(stationLines()[1], "LOGINDEX=-1");
}

// Each case starts from a sound file holding "NETWORK=1" and then breaks it: removed, emptied,
// given binary bytes, or replaced by a folder. Every one of them reads as "", both as a whole
// group and for one key.
TEST_F(SettingsTest, DamagedOrAbsentFilesReadAsEmpty) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"missing", [](const QString& p) { QFile::remove(p); }},
        {"empty", [](const QString& p) { WriteFile(p, {}); }},
        {"binary", [](const QString& p) { WriteFile(p, QByteArray("NETWORK=1\r\n\0\x01\xFF\x98", 15)); }},
        {"a folder",
         [](const QString& p) {
             QFile::remove(p);
             QDir().mkpath(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Path(QStringLiteral("case/sdata.opt"));
        // Removes the whole folder first, so a folder left in place of the file by the last case
        // does not carry over.
        QDir(Path("case")).removeRecursively();
        WriteFile(file, "NETWORK=1\r\n");
        c.make(file);
        EXPECT_EQ(ReadSettingsGroup(file, ""), "");
        EXPECT_EQ(ReadSettingsGroup(file, "NETWORK;"), "");
    }
    // The workstation operations behave the same on a damaged workstation file.
    WriteFile(station(), QByteArray("PORT=7\0", 7));
    EXPECT_EQ(ReadSetting("PORT"), "");
    EXPECT_EQ(ReadSettingInt("PORT"), 0);
}

// A missing file is created, with CRLF after its line. A missing folder makes both writes throw
// FileError, neither write creates the folder, and the read then gives "".
TEST_F(SettingsTest, WriteCreatesMissingFileButNotMissingFolder) {
    const QString practice = Path("config/net.opt");
    QFile::remove(practice);
    WriteSettingsGroup(practice, "MAX_WORK_PLACES=3##");
    EXPECT_EQ(ReadFile(practice), "MAX_WORK_PLACES=3\r\n");

    ASSERT_TRUE(QDir(Path("config")).removeRecursively());
    EXPECT_THROW(WriteSetting("NETWORK", "1"), FileError);
    EXPECT_THROW(WriteSettingsGroup(practice, "ZAKLAD=x##"), FileError);
    EXPECT_FALSE(QFileInfo::exists(Path("config")));
    EXPECT_EQ(ReadSetting("NETWORK"), "");
}

// The group holds FORMULA_TYPE, which was already in the practice file, and the written F20OBL.
// F20HW has no line, so the group leaves it out and GetSettingInt reads it as 0.
TEST_F(SettingsTest, ShippedPracticeFileWithoutAKeyReadsZero) {
    WriteSettingsGroup(PracticeSettingsPath(), "F20OBL=4##");
    const QString practice = ReadSettingsGroup(PracticeSettingsPath(), "FORMULA_TYPE;F20OBL;F20HW;");
    EXPECT_EQ(practice, "FORMULA_TYPE=0##F20OBL=4##");
    EXPECT_EQ(GetSettingInt("F20OBL", practice), 4);
    EXPECT_EQ(GetSettingInt("F20HW", practice), 0);
}

}  // namespace
}  // namespace orvex
