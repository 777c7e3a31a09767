// Comma lists, the element lists of the template and menu files: what is read is written back the
// same way, and any list written reads back as it was.

#include "FuzzTargets.h"
#include "core/TextFile.h"
#include "templates/CommaList.h"

namespace orvex::fuzz {
namespace {

QString ShownList(const QStringList& list) {
    QStringList shown;
    for (const QString& element : list) shown << Shown(element);
    return u'[' + shown.join(QStringLiteral(", ")) + u']';
}

void CheckText(const QString& text) {
    const QStringList read = ParseCommaList(text);
    const QString written = FormatCommaList(read);
    Check(ParseCommaList(written) == read, "a list read and written reads the same",
          Shown(text) + " → " + ShownList(read) + " → " + Shown(written));
    Check(FormatCommaList(ParseCommaList(written)) == written, "a written list is written the same again",
          Shown(written));
}

}  // namespace

// The input: a line of a template file, as UTF-8 and as Windows-1251; its parts between NULs are also
// the elements of a list to write.
int FuzzCommaList(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckText(QString::fromUtf8(bytes));
    CheckText(DecodeWin1251(bytes));

    QStringList elements;
    for (const QByteArray& part : SplitAtNul(data, size)) elements << QString::fromUtf8(part);
    const QString written = FormatCommaList(elements);
    Check(ParseCommaList(written) == elements, "any list written reads back as it was",
          ShownList(elements) + " → " + Shown(written));
    return 0;
}

}  // namespace orvex::fuzz
