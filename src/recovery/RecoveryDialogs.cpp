/*
 * Shows the recovery window's message boxes through one helper. It builds a modal box titled
 * OrvexRecovery, relabels the Yes and No buttons and returns the button code from exec. Info and
 * Warning ignore that code. YesNo is true only for Yes, so any other way of closing the box reads
 * as false.
 */
#include "recovery/RecoveryDialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

namespace orvex::recovery {
namespace {

int Box(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("OrvexRecovery"), text, buttons, parent);
    // button() is null for a button not in the set, so Ok-only boxes skip this relabelling.
    if (QAbstractButton* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("Так"));
    if (QAbstractButton* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("Ні"));
    return box.exec();
}

}  // namespace

void RecoveryDialogs::Info(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

void RecoveryDialogs::Warning(QWidget* parent, const QString& text) {
    Box(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool RecoveryDialogs::YesNo(QWidget* parent, const QString& text) {
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString RecoveryDialogs::OpenFile(QWidget* parent, const QString& folder, const QString& filters) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Відкрити"), folder, filters);
}

}  // namespace orvex::recovery
