#include "reports/WorkbookOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace orvex {
namespace {

WorkbookOpenerHook& Hook() {
    static WorkbookOpenerHook hook;
    return hook;
}

// Whether the desktop names a program for the file's kind. The desktop's opener is started and
// reports success even when no program takes the file, so this is asked first; where it cannot be
// asked, the opener is trusted.
bool DesktopHasProgramFor(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForStarted(2000)) return true;
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    return query.exitStatus() != QProcess::NormalExit || !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}

}  // namespace

bool OpenWorkbook(const QString& path) {
    if (Hook()) return Hook()(path);
    if (!DesktopHasProgramFor(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetWorkbookOpener(WorkbookOpenerHook opener) {
    Hook() = std::move(opener);
}

QString WorkbookWrittenText(const QString& path) {
    return QStringLiteral("Звіт записано у файл: ") + QDir::toNativeSeparators(path);
}

QString WorkbookNotOpenedText(const QString& path) {
    return QStringLiteral("Звіт записано у файл:\n%1\n\nВідкрити його не вдалося: не знайдено програми, "
                          "що відкриває робочі книги (.xlsx). Відкрийте файл такою програмою самі.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace orvex
