#pragma once

#include <QString>

namespace orvex {

// What a failed read or write of a file means for the user, in a line of Ukrainian: the file or
// its folder is missing, read-only or inaccessible, or the disk is full. The file system's own
// words go under "details".
enum class FileAccess { Read, Write };
QString ExplainFileError(const QString& path, FileAccess access);

}  // namespace orvex
