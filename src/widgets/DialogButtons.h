#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace orvex {

// The closing row of a dialog, as every dialog of the program lays it out: the buttons on the
// right, the accepting one first and default (Enter presses it), then "Відмінити", which rejects
// the dialog. The caller connects the accepting button.
struct DialogButtons {
    QPushButton* accept = nullptr;
    QPushButton* cancel = nullptr;
};
DialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* into, const QString& acceptText = QStringLiteral("Ok"));

}  // namespace orvex
