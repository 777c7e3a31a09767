#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

// Patient records are nobody else's business on a shared computer: the program's data, backups,
// photographs and settings are kept readable by their owner alone.

// Makes everything the program creates from now on owner-only (folders 0700, files 0600), whatever
// the umask it was started with. Unix only; elsewhere it does nothing.
void UseOwnerOnlyFileModes();

// Tightens data/, bkp/, photo/ and config/ under the folder (and everything in them) that others
// could read, write or enter; returns the paths it changed, relative to the folder.
QStringList TightenPrivateFolders(const QString& programFolder);

// What the start-up says when it had to tighten something.
QString TightenedText(const QStringList& changed);

}  // namespace orvex
