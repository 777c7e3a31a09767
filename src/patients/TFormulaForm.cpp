/*
 * A modal dialog that records which teeth a treatment was given to, how many there are and what
 * the work costs. Choose resets the result, fills in the treatment text and the price for one
 * tooth, empties the teeth field and runs the dialog. Each change of the teeth text recounts the
 * teeth and recomputes the total, which a user with the history right may then overwrite. Accept
 * copies teeth, count and total into the result that Choose returns. While the dialog is shown, it
 * places itself together with the patient's formula window, and it hides that window again when it
 * is hidden.
 */
#include "patients/TFormulaForm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/WindowLayout.h"
#include "core/Context.h"
#include "core/Fmt.h"
#include "finance/MoneyEdit.h"
#include "patients/Formula.h"
#include "patients/JawChart.h"
#include "patients/TKartFormulaForm.h"
#include "patients/ToothChoice.h"
#include "widgets/DialogButtons.h"
#include "widgets/WindowKeys.h"

namespace orvex {

TFormulaForm::TFormulaForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    AddEndProgramKey(this, ctx);
    setWindowTitle(QStringLiteral("Зубна формула"));
    auto* v = new QVBoxLayout(this);
    // SetFixedSize keeps the dialog at its layout's size hint, so showing or hiding the price
    // panel in Choose resizes the dialog too.
    v->setSizeConstraint(QLayout::SetFixedSize);
    ui.treatment = new QLabel(this);
    ui.treatment->setWordWrap(true);
    ui.treatment->setFixedWidth(kJawWidth);
    ui.treatment->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(ui.treatment, 0, Qt::AlignHCenter);
    m_jaws = AddJawPair(this, v, ui.teeth);
    ui.upper = m_jaws.upper;
    ui.lower = m_jaws.lower;
    ui.legend = m_jaws.legend;

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Зуби:"), this), 0, 0);
    ui.teeth = new QLineEdit(this);
    grid->addWidget(ui.teeth, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Кількість :"), this), 1, 0);
    ui.count = new QLabel(QStringLiteral("1"), this);
    grid->addWidget(ui.count, 1, 1);
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);
    connect(ui.teeth, &QLineEdit::textChanged, this, &TFormulaForm::TeethChanged);

    ui.pricePanel = new QWidget(this);
    auto* prices = new QGridLayout(ui.pricePanel);
    prices->setContentsMargins(0, 0, 0, 0);
    prices->addWidget(new QLabel(QStringLiteral("Орієнтовна ціна :"), ui.pricePanel), 0, 0);
    ui.unitPrice = new QLabel(ui.pricePanel);
    prices->addWidget(ui.unitPrice, 0, 1, 1, 2);
    prices->addWidget(new QLabel(QStringLiteral("Ціна послуги :"), ui.pricePanel), 1, 0);
    ui.total = new MoneyEdit(ui.pricePanel);
    ui.total->setFixedWidth(120);
    prices->addWidget(ui.total, 1, 1);
    prices->addWidget(new QLabel(QStringLiteral("грн."), ui.pricePanel), 1, 2);
    prices->setColumnStretch(3, 1);
    v->addWidget(ui.pricePanel);
    // amountEdited reports the user's own edits, so m_total holds a typed amount for Accept; the
    // next change of the teeth text replaces it with the computed total again.
    connect(ui.total, &MoneyEdit::amountEdited, this, [this](Money amount) { m_total = amount; });

    const DialogButtons buttons = AddDialogButtons(this, v);
    ui.okButton = buttons.accept;
    ui.cancelButton = buttons.cancel;
    connect(ui.okButton, &QPushButton::clicked, this, &TFormulaForm::Accept);
}

TFormulaForm::Result TFormulaForm::Choose(const QString& treatment, Money unitPrice) {
    // Resetting first means that a cancelled dialog returns accepted = false with the defaults,
    // count 1, and never the previous call's teeth.
    m_result = {};
    m_unitPrice = unitPrice;
    ui.treatment->setText(treatment);
    setWindowTitle(QStringLiteral("Зубна формула"));
    ui.legend->ShowLegend();
    const bool pvis = m_ctx.user.rights.pvis;
    ui.pricePanel->setVisible(pvis);
    ui.total->setReadOnly(!m_ctx.user.rights.vedit);
    ui.unitPrice->setText(MoneyTextUah(unitPrice));
    {
        // The signal is blocked so that clearing does not trigger a recount; TeethChanged is then
        // called once by hand, because an already empty field would emit no textChanged and the
        // count and total would keep the previous call's values.
        const QSignalBlocker block(ui.teeth);
        ui.teeth->clear();
    }
    TeethChanged();
    ui.upper->marker = ui.lower->marker = 0;
    ui.teeth->setFocus();
    // exec blocks until the dialog closes; only Accept fills m_result, so Cancel or closing the
    // window leaves the reset result.
    exec();
    return m_result;
}

void TFormulaForm::TeethChanged() {
    // The count comes from the trimmed text, so leading or trailing spaces never change it; the
    // result's comment gives 1 when no tooth is named.
    m_count = ToothCount(ui.teeth->text().trimmed());
    ui.count->setText(QString::number(m_count));
    m_total = TreatmentTotal(m_unitPrice, m_count);
    // The total is recomputed from the unit price on every change of the teeth, overwriting any
    // amount typed before.
    ui.total->SetAmount(m_total);
}

void TFormulaForm::ClickTooth(bool lower, int x) {
    ClickJawPair(m_jaws, ui.teeth, lower, x);
}

void TFormulaForm::Accept() {
    m_result.accepted = true;
    m_result.teeth = ui.teeth->text().trimmed();
    m_result.count = m_count;
    // Only a user who may change the history may change the price; the field is read-only
    // otherwise, and the computed total stands.
    m_result.total = m_ctx.user.rights.vedit ? m_total : TreatmentTotal(m_unitPrice, m_count);
    accept();
}

void TFormulaForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // At the top of the screen with the patient's formula under it, or beside it where the screen
    // is too low for both: never over the dialog's buttons.
    QScreen* screen = this->screen();
    TKartFormulaForm* formula = m_ctx.windows.kartFormula.get();
    const bool withFormula = formula && m_ctx.patient.IsPresent();
    // The formula window is refreshed for the current patient before its frame size is read for
    // the placement.
    if (withFormula) formula->ShowPatient();
    if (screen) {
        const QSize formulaSize = withFormula ? formula->frameGeometry().size() : QSize();
        const PairPlacement at = PlaceDialogWithFormula(frameGeometry().size(), formulaSize, screen->availableGeometry());
        move(at.dialog);
        if (withFormula) formula->move(at.formula);
    }
    if (withFormula) formula->show();
}

void TFormulaForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The formula window is hidden whether or not this dialog's showEvent showed it.
    if (TKartFormulaForm* formula = m_ctx.windows.kartFormula.get()) formula->hide();
}

}  // namespace orvex
