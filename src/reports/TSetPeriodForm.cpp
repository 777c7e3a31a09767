/*
 * Builds the doctor-and-period dialog used by the main-menu reports. Choose resets the result,
 * refills the doctor list, applies presets and runs the dialog modally. Confirm collects every
 * field into a PeriodChoice, turns it into start and end dates through BoundsOf, stores them in
 * m_result and accepts. Cancel leaves confirmed false. The same dialog object is reused, so year,
 * month, range and day keep their values from one call to the next.
 */
#include "reports/TSetPeriodForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Context.h"
#include "widgets/DateField.h"
#include "core/Fmt.h"
#include "widgets/DialogButtons.h"

namespace orvex {
namespace {

QDateEdit* DateEdit(QWidget* parent) {
    return new DateField(parent, false);  // a typed date is taken whole or refused
}

}  // namespace

TSetPeriodForm::TSetPeriodForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Вибір періоду звітності"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    ui.doctor = new QComboBox(this);
    ui.doctor->setMinimumWidth(260);
    top->addRow(QStringLiteral("Лікар:"), ui.doctor);
    ui.kind = new QComboBox(this);
    // The item order must match PeriodKind, because the index is cast to PeriodKind. The dialog
    // starts on Month.
    ui.kind->addItems({QStringLiteral("Рік"), QStringLiteral("Місяць"), QStringLiteral("Довільний проміжок"),
                       QStringLiteral("День")});
    ui.kind->setCurrentIndex(int(PeriodKind::Month));
    top->addRow(QStringLiteral("Період:"), ui.kind);
    v->addLayout(top);

    ui.periodBox = new QGroupBox(QStringLiteral("Вибір періоду"), this);
    auto* period = new QFormLayout(ui.periodBox);
    ui.year = new QSpinBox(ui.periodBox);
    ui.year->setRange(1990, 2100);
    ui.year->setValue(QDate::currentDate().year());
    ui.month = new QComboBox(ui.periodBox);
    ui.month->addItems(NumberedMonthChoices());
    // The month is stored as a 0-based index. Confirm adds 1 back.
    ui.month->setCurrentIndex(QDate::currentDate().month() - 1);
    period->addRow(QStringLiteral("Рік"), ui.year);
    period->addRow(QStringLiteral("Місяць"), ui.month);
    v->addWidget(ui.periodBox);

    ui.rangeBox = new QGroupBox(QStringLiteral("Вибір проміжку"), this);
    auto* range = new QFormLayout(ui.rangeBox);
    ui.from = DateEdit(ui.rangeBox);
    ui.to = DateEdit(ui.rangeBox);
    range->addRow(QStringLiteral("З дати"), ui.from);
    range->addRow(QStringLiteral("по дату"), ui.to);
    v->addWidget(ui.rangeBox);

    ui.dayBox = new QGroupBox(QStringLiteral("Вибір дати"), this);
    auto* dayRow = new QFormLayout(ui.dayBox);
    ui.day = DateEdit(ui.dayBox);
    dayRow->addRow(QStringLiteral("Звіт на дату:"), ui.day);
    v->addWidget(ui.dayBox);
    v->addStretch(1);

    const DialogButtons buttons = AddDialogButtons(this, v);
    ui.okButton = buttons.accept;
    ui.cancelButton = buttons.cancel;

    connect(ui.kind, &QComboBox::currentIndexChanged, this, &TSetPeriodForm::ApplyKind);
    connect(ui.from, &QDateEdit::dateChanged, this, &TSetPeriodForm::FromChanged);
    // The day field reuses FromChanged. That only re-checks the from/to pair, so a day change has
    // no effect on the range.
    connect(ui.day, &QDateEdit::dateChanged, this, &TSetPeriodForm::FromChanged);
    connect(ui.to, &QDateEdit::dateChanged, this, &TSetPeriodForm::ToChanged);
    connect(ui.okButton, &QPushButton::clicked, this, &TSetPeriodForm::Confirm);
    ApplyKind();
}

void TSetPeriodForm::ApplyKind() {
    const auto kind = PeriodKind(ui.kind->currentIndex());
    // Year and Month share one box. For Year, only the month row is hidden.
    ui.periodBox->setVisible(kind == PeriodKind::Year || kind == PeriodKind::Month);
    ui.month->setVisible(kind == PeriodKind::Month);
    // Hiding the row through the layout also hides its "Місяць" label.
    if (auto* form = qobject_cast<QFormLayout*>(ui.periodBox->layout())) form->setRowVisible(ui.month, kind == PeriodKind::Month);
    ui.rangeBox->setVisible(kind == PeriodKind::Range);
    ui.dayBox->setVisible(kind == PeriodKind::Day);
    // Shrinks the dialog when boxes are hidden.
    adjustSize();
}

void TSetPeriodForm::FromChanged() {
    // Keeps from <= to. If from is set to the 10th while to is the 5th, to moves to the 10th. The
    // blocker stops ToChanged from running in turn.
    if (ui.to->date() < ui.from->date()) {
        const QSignalBlocker block(ui.to);
        ui.to->setDate(ui.from->date());
    }
}

void TSetPeriodForm::ToChanged() {
    if (ui.to->date() < ui.from->date()) {
        const QSignalBlocker block(ui.from);
        ui.from->setDate(ui.to->date());
    }
}

TSetPeriodForm::Result TSetPeriodForm::Choose(std::optional<QDate> presetDay, std::optional<PeriodKind> presetKind,
                                              bool lockKind) {
    // Resetting first means a cancelled dialog returns confirmed == false.
    m_result = {};
    QStringList names = m_ctx.logins.Names();
    // Entry 0 is relabelled as all doctors. Result.doctorIndex 0 carries that meaning.
    if (!names.isEmpty()) names[0] = QStringLiteral("Усі лікарі");
    const int kept = ui.doctor->currentIndex();
    ui.doctor->clear();
    ui.doctor->addItems(names);
    const bool allreg = m_ctx.user.rights.allreg;
    // The selection resets to the user's own entry when the user has changed, lacks allreg, or
    // nothing was selected. Otherwise the previous index is kept, clamped to the new list: with
    // kept 5 and four names, it becomes 3.
    if (m_lastUser != m_ctx.user.number || !allreg || kept < 0) {
        const int own = m_ctx.logins.PositionOf(m_ctx.user.number);
        // A user missing from the list falls back to entry 0.
        ui.doctor->setCurrentIndex(own >= 0 ? own : 0);
        m_lastUser = m_ctx.user.number;
    } else {
        ui.doctor->setCurrentIndex(qMin(kept, ui.doctor->count() - 1));
    }
    ui.doctor->setEnabled(allreg);
    if (presetDay) ui.day->setDate(*presetDay);
    // ApplyKind is called explicitly below, because setCurrentIndex emits no signal when the index
    // does not change.
    if (presetKind) ui.kind->setCurrentIndex(int(*presetKind));
    ui.kind->setEnabled(!lockKind);
    ApplyKind();
    ui.okButton->setFocus();
    // Blocks until Ok or Cancel. Only Confirm fills m_result.
    exec();
    return m_result;
}

void TSetPeriodForm::Confirm() {
    PeriodChoice choice;
    choice.kind = PeriodKind(ui.kind->currentIndex());
    choice.year = ui.year->value();
    choice.month = ui.month->currentIndex() + 1;
    choice.from = ui.from->date();
    choice.to = ui.to->date();
    choice.day = ui.day->date();
    // Every field is collected whatever the kind, and BoundsOf uses the kind to pick the relevant
    // ones.
    const PeriodBounds bounds = BoundsOf(choice);
    m_result.confirmed = true;
    m_result.start = bounds.start;
    m_result.end = bounds.end;
    // qMax turns -1 (an empty list) into 0.
    m_result.doctorIndex = qMax(0, ui.doctor->currentIndex());
    m_result.doctorText = ui.doctor->currentText();
    accept();
}

}  // namespace orvex
