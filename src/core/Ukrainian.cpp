/*
 * Sets the Ukrainian default locale on every call but loads Qt's translator only once. A failed
 * load deletes it and records nothing, so a later call tries again.
 */
#include "core/Ukrainian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvex {

bool UseUkrainian() {
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    // Records the installed translator, so later calls return true without loading it again.
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    installed = qt;
    return true;
}

}  // namespace orvex
