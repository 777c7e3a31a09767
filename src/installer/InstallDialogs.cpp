/*
 * Shows the installer's message boxes through one helper, Box, which titles the box, relabels Yes
 * and No in Ukrainian and returns the button that closed it. YesNo is true only when that button
 * is Yes. OpenDocument hands a local file to the desktop's default application.
 */
#include "installer/InstallDialogs.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace orvex::installer {
namespace {

int Box(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QString shown = text;
    // "\n\r" pairs become a single line break, so the box shows no extra blank line.
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(icon, QStringLiteral("Orvex Install"), shown, buttons, parent);
    if (QAbstractButton* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("Так"));
    if (QAbstractButton* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("Ні"));
    return box.exec();
}

}  // namespace

void InstallDialogs::Info(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void InstallDialogs::Error(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

bool InstallDialogs::YesNo(QWidget* parent, const QString& text) {
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void InstallDialogs::OpenDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace orvex::installer
