#pragma once

#include <QString>

namespace orvex {

// The two KEY=value settings files: the workstation's sdata.opt and the practice's net.opt.
// Files are read afresh on every call; a missing or unusable file reads as empty.
//
// A settings text (and a change list) is a run of "KEY=value##" entries.

// The lines carrying the keys of a "KEY1;KEY2;" list, in the order asked for; all lines for "".
QString ReadSettingsGroup(const QString& file, const QString& keys);
// The value of a key in a settings text; empty when absent. The key is found only where an entry
// begins, letter case ignored as everywhere else in the settings.
QString GetSettingText(const QString& name, const QString& settingsText);
// The value read as a whole number; 0 when absent, empty or not a number.
int GetSettingInt(const QString& name, const QString& settingsText);
// Appends NAME=value## to a change list. The value is kept to one line of the file: line breaks and
// other control characters become blanks, letters Windows-1251 lacks become "?", and a "##" inside
// it (the separator) is shortened.
void AppendSetting(const QString& name, const QString& value, QString& changeList);
// Writes each setting of the change list over the first line carrying its key, or appends it.
// A file that looks damaged (binary) is not silently replaced: a copy of it stays beside the new
// one ("sdata.opt.damaged") and the user is warned. Throws FileError when the file cannot be written.
void WriteSettingsGroup(const QString& file, const QString& changeList);

// The workstation settings file.
QString ReadSetting(const QString& name);
int ReadSettingInt(const QString& name);  // throws ConversionError on a value that is not a number
void WriteSetting(const QString& name, const QString& value);
void WriteSettingInt(const QString& name, int value);

// At start: a settings file that is damaged (reads as empty) is kept as a copy beside it and
// written afresh, and the user is told which file and where the copy is.
void CheckSettingsFiles();

}  // namespace orvex
