/*
 * Builds a modal dialog that chooses how much of a patient's history to print and whether to print
 * in add-on mode, then sends those choices to the report preview. PrintFor stores the patient id,
 * presets the choice from the visit list through Prepare and runs the dialog. Preview reads the
 * widgets through Options and passes them to ReportSet::PrintHistory inside PreviewReport.
 * ChoiceChanged keeps the date field and the add-on box in line with the chosen scope.
 */
#include "reports/THistoryForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "widgets/DateField.h"
#include "core/Prompt.h"
#include "reports/ReportPreview.h"
#include "reports/ReportSet.h"

namespace orvex {

THistoryForm::THistoryForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Друк історії хвороби"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ui.choice = new QComboBox(this);
    // The item order must match the HistoryChoice values, because the current index is cast
    // straight to HistoryChoice.
    ui.choice->addItems({QStringLiteral("Усю історію хвороби"), QStringLiteral("Починаючи з дати(включно):"),
                         QStringLiteral("Після дати:"), QStringLiteral("До дати(включно):")});
    ui.day = new DateField(this, false);
    row->addWidget(ui.choice, 1);
    row->addWidget(ui.day);
    v->addLayout(row);
    ui.addOn = new QCheckBox(QStringLiteral("Режим \"ДОДРУКУВАТИ\""), this);
    ui.addOn->setToolTip(QStringLiteral("Аркуш уже містить попередні записи: вони займають своє місце, але не друкуються"));
    v->addWidget(ui.addOn);
    auto* buttons = new QHBoxLayout;
    ui.previewButton = new QPushButton(QStringLiteral("Переглянути"), this);
    ui.exitButton = new QPushButton(QStringLiteral("Вихід"), this);
    ui.previewButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ui.previewButton);
    buttons->addWidget(ui.exitButton);
    v->addLayout(buttons);
    setMinimumWidth(420);

    connect(ui.choice, &QComboBox::currentIndexChanged, this, &THistoryForm::ChoiceChanged);
    connect(ui.previewButton, &QPushButton::clicked, this, &THistoryForm::Preview);
    connect(ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // Applies the rules for the first item (whole history) before any index-change signal has
    // fired.
    ChoiceChanged();
}

void THistoryForm::ChoiceChanged() {
    const auto choice = HistoryChoice(ui.choice->currentIndex());
    ui.day->setVisible(choice != HistoryChoice::All);
    const bool allowed = AddOnAllowed(choice);
    // The tick is cleared before the box is disabled, so a disabled box never carries a tick into
    // Options.
    if (!allowed) ui.addOn->setChecked(false);
    ui.addOn->setEnabled(allowed);
}

void THistoryForm::Prepare(const VisitState& visits) {
    // With no visit list open, the previous choices stay as they are.
    if (!visits.listOpen) return;
    // With no visits, the whole history is printed and add-on mode is switched off.
    if (visits.count == 0) {
        ui.choice->setCurrentIndex(int(HistoryChoice::All));
        ui.addOn->setChecked(false);
        return;
    }
    if (visits.currentDay.isValid()) ui.day->setDate(visits.currentDay);
    // The first visit gives the whole history. Any later visit gives "from this day" with add-on
    // mode on, since the sheet already holds the earlier entries.
    if (visits.currentIsFirst) {
        ui.choice->setCurrentIndex(int(HistoryChoice::All));
    } else {
        ui.choice->setCurrentIndex(int(HistoryChoice::From));
        ui.addOn->setChecked(true);
    }
    // Re-applies the rules: if AddOnAllowed rejects From, the tick set just above is cleared here.
    ChoiceChanged();
}

void THistoryForm::PrintFor(int pid, const VisitState& visits) {
    m_pid = pid;
    Prepare(visits);
    exec();
}

HistoryOptions THistoryForm::Options() const {
    HistoryOptions options;
    options.choice = HistoryChoice(ui.choice->currentIndex());
    options.day = ui.day->date();
    options.addOn = ui.addOn->isChecked();
    options.windowVisible = isVisible();
    return options;
}

void THistoryForm::Preview() {
    // A patient id of 0 or less means PrintFor was never given a patient, so nothing is printed.
    if (m_pid <= 0) return;
    PreviewReport(m_ctx, [&](ReportSet& reports) { reports.PrintHistory(m_pid, Options()); });
}

}  // namespace orvex
