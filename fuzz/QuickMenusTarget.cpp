// menus.cfg, the quick menus of the card fields: a file of any bytes reads as nine phrase lists,
// which written and read again come back as they were (a line break inside a phrase becomes a
// blank), and phrases typed by a user survive a write and a read.

#include <QFile>
#include <QTemporaryDir>

#include "FuzzTargets.h"
#include "core/Errors.h"
#include "core/TextFile.h"
#include "templates/QuickMenus.h"

namespace orvex::fuzz {
namespace {

QString Folder() {
    static QTemporaryDir dir;
    if (!dir.isValid()) Fail("a temporary folder", dir.errorString());
    return dir.path() + u'/';
}

// What a phrase becomes in the file: one line, Windows-1251.
QString AsStored(const QString& phrase) {
    QString stored = phrase;
    stored.replace(u'\r', u' ').replace(u'\n', u' ');
    return DecodeWin1251(EncodeWin1251(stored));
}

QList<QStringList> AsStored(const QList<QStringList>& menus) {
    QList<QStringList> stored;
    for (int i = 0; i < kQuickMenuCount; ++i) {
        QStringList phrases;
        for (const QString& phrase : menus.value(i)) phrases << AsStored(phrase);
        stored << phrases;
    }
    return stored;
}

QString ShownMenus(const QList<QStringList>& menus) {
    QStringList lines;
    for (const QStringList& phrases : menus) {
        QStringList shown;
        for (const QString& phrase : phrases) shown << Shown(phrase);
        lines << shown.join(QStringLiteral(", "));
    }
    return lines.join(u'\n');
}

QList<QStringList> WrittenAndRead(const QList<QStringList>& menus) {
    const QString path = Folder() + QStringLiteral("written.cfg");
    try {
        WriteQuickMenus(path, menus);
        return ReadQuickMenus(path);
    } catch (const Error& e) {
        Fail("menus.cfg can be written and read", e.text());
    }
}

}  // namespace

// The input: the bytes of menus.cfg. Its parts between NULs, split again at line ends, are also
// nine menus of typed phrases.
int FuzzQuickMenus(const uint8_t* data, size_t size) {
    const QString path = Folder() + QStringLiteral("menus.cfg");
    QList<QStringList> read;
    try {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) Fail("menus.cfg can be made", path);
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        file.close();
        read = ReadQuickMenus(path);
    } catch (const Error& e) {
        Fail("a menus.cfg of any bytes can be read", e.text());
    }
    Check(read.size() == kQuickMenuCount, "nine menus");
    const QList<QStringList> again = WrittenAndRead(read);
    Check(again == AsStored(read), "menus read, written and read again are as read",
          ShownMenus(read) + QStringLiteral("\n→\n") + ShownMenus(again));

    QList<QStringList> typed;
    for (const QByteArray& part : SplitAtNul(data, size).mid(0, kQuickMenuCount))
        typed << QString::fromUtf8(part).split(u'\n');
    const QList<QStringList> stored = WrittenAndRead(typed);
    Check(stored == AsStored(typed), "typed phrases are written and read back",
          ShownMenus(typed) + QStringLiteral("\n→\n") + ShownMenus(stored));
    return 0;
}

}  // namespace orvex::fuzz
