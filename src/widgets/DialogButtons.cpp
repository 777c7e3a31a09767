/*
 * Appends a right-aligned row to the given layout, holding a default accepting button followed by
 * "Відмінити". Only the cancel button is connected, to reject, so the caller must connect the
 * returned accept button.
 */
#include "widgets/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvex {

DialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* into, const QString& acceptText) {
    DialogButtons buttons;
    auto* row = new QHBoxLayout;
    buttons.accept = new QPushButton(acceptText, dialog);
    buttons.cancel = new QPushButton(QStringLiteral("Відмінити"), dialog);
    buttons.accept->setDefault(true);
    row->addStretch(1);
    row->addWidget(buttons.accept);
    row->addWidget(buttons.cancel);
    into->addLayout(row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace orvex
