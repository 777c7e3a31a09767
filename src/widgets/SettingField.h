#pragma once

class QLineEdit;

namespace orvex {

// A field whose text goes into a Windows-1251 settings file: a letter the file cannot store is
// refused as it is typed or pasted, with a message naming it, instead of turning into "?" on disk.
// The apostrophe forms ’ ʼ are kept (they are stored as the code page's ’).
void RefuseUnstorableLetters(QLineEdit* edit);

}  // namespace orvex
