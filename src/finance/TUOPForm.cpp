/*
 * Asks how many labour units a report entry counts for, returning the number as its multiplier.
 * Ask skips the dialog for any code outside the four counted ones and returns 1. Otherwise Run
 * seeds the field with "1", shows the dialog modally and returns what Confirm stored in m_units,
 * or nothing when the dialog closes another way. While the user types, UnitsEdited passes the text
 * through FilterUnits, and Confirm parses it with ReadUnits, keeping the dialog open with a
 * warning when it holds no number.
 */
#include "finance/TUOPForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/Prompt.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TUOPForm::TUOPForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Зміна кількості УОП"));
    auto* v = new QVBoxLayout(this);
    ui.caption = new QLabel(QStringLiteral("Кількість умовних одиниць праці:"), this);
    v->addWidget(ui.caption);
    ui.units = new QLineEdit(this);
    ui.units->setMaxLength(12);
    v->addWidget(ui.units);
    const DialogButtons buttons = AddDialogButtons(this, v);
    ui.okButton = buttons.accept;
    ui.cancelButton = buttons.cancel;
    // textEdited fires only for the user's edits, so the setText inside UnitsEdited does not call
    // it again; textChanged fires for both kinds, so the "1" that Run puts in also enables OK.
    connect(ui.units, &QLineEdit::textEdited, this, &TUOPForm::UnitsEdited);
    connect(ui.units, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.okButton->setEnabled(!text.isEmpty()); });
    connect(ui.okButton, &QPushButton::clicked, this, &TUOPForm::Confirm);
    setMinimumWidth(300);
}

bool TUOPForm::CountsLabourUnits(int code) {
    return code == 40 || code == 43 || code == 46 || code == 51;
}

std::optional<double> TUOPForm::Ask(QWidget* parent, int code) {
    if (!CountsLabourUnits(code)) return 1.0;
    TUOPForm dialog(parent);
    return dialog.Run();
}

QString TUOPForm::FilterUnits(const QString& text) {
    QString kept;
    bool comma = false;
    // Example: "1.2,5a" keeps '1', turns '.' into ',', keeps '2', drops the second separator,
    // keeps '5' and drops 'a', giving "1,25".
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            kept += c;
        } else if ((c == u',' || c == u'.') && !comma) {
            kept += u',';
            comma = true;
        }
    }
    return kept;
}

std::optional<double> TUOPForm::ReadUnits(const QString& text) {
    if (text.isEmpty() || text == u',') return std::nullopt;
    QString number = text;
    number.replace(u',', u'.');
    // A leading separator gets a zero, so ",5" reads as 0.5.
    if (number.startsWith(u'.')) number.prepend(u'0');
    bool ok = false;
    const double units = number.toDouble(&ok);
    if (!ok || !std::isfinite(units)) return std::nullopt;
    return units;
}

std::optional<double> TUOPForm::Run() {
    // Cleared so a dialog run again does not return the previous answer after a cancel.
    m_units.reset();
    ui.units->setText(QStringLiteral("1"));
    // Selected so the first keystroke replaces the "1".
    ui.units->selectAll();
    ui.units->setFocus();
    exec();
    return m_units;
}

void TUOPForm::UnitsEdited(const QString& text) {
    const QString kept = FilterUnits(text);
    // Text that is already tidy is left alone so the cursor stays where the user put it; only when
    // a character was dropped does it move to the end.
    if (kept == text) return;
    ui.units->setText(kept);
    ui.units->setCursorPosition(int(kept.size()));
}

void TUOPForm::Confirm() {
    const QString text = ui.units->text();
    // The textChanged handler also disables OK for an empty field.
    if (text.isEmpty()) return;
    const std::optional<double> units = ReadUnits(text);
    // A lone comma is no number: say so and let the user correct it, rather than end the dialog
    // with nothing done.
    if (!units) {
        ShowWarning("\"" + text + "\" не є числом. Введіть кількість умовних одиниць праці, наприклад 1,5.");
        return;
    }
    // Stored before accept so that Run, returning from exec, finds it.
    m_units = units;
    accept();
}

}  // namespace orvex
