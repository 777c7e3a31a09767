#include "reports/WorkbookOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvex {
namespace {

WorkbookOpenerHook& Hook() {
    static WorkbookOpenerHook hook;
    return hook;
}

}  // namespace

bool OpenWorkbook(const QString& path) {
    if (Hook()) return Hook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetWorkbookOpener(WorkbookOpenerHook opener) {
    Hook() = std::move(opener);
}

}  // namespace orvex
