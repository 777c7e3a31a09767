/*
 * Exports form 039 counts for a month, a half-year or a year into an xlsx workbook and opens it.
 * showEvent reloads the director's name and the doctor list each time the dialog is shown. Export
 * turns the period widgets into an F39Period, picks the doctor, counts with a progress callback,
 * builds and saves the workbook to Form039WorkbookPath, shows that path and opens the file. The
 * export button stays disabled and the progress bar visible only while Export runs.
 */
#include "reports/Tf39Form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/Fmt.h"
#include "core/MenuAccess.h"
#include "core/Paths.h"
#include "core/PracticeSettings.h"
#include "core/Prompt.h"
#include "reports/Form039.h"
#include "reports/Form039Workbook.h"
#include "reports/WorkbookOpener.h"
#include "reports/XlsxWriter.h"

namespace orvex {
namespace {

const QString kFailed = QStringLiteral("Виникла помилка при формуванні звіту !");

}  // namespace

Tf39Form::Tf39Form(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Звіт: форма 039"));
    auto* form = new QFormLayout;
    ui.year = new QSpinBox(this);
    ui.year->setRange(2000, 2999);
    ui.year->setValue(QDate::currentDate().year());
    form->addRow(QStringLiteral("Рік:"), ui.year);

    ui.kind = new QComboBox(this);
    // Kind index 0 is month, 1 is half-year and 2 is year. ShowPeriodChoice and Export rely on
    // this order.
    ui.kind->addItems({QStringLiteral("Місяць"), QStringLiteral("Пів року"), QStringLiteral("Рік")});
    ui.month = new QComboBox(this);
    ui.month->addItems(NumberedMonthChoices());
    ui.month->setCurrentIndex(QDate::currentDate().month() - 1);
    ui.half = new QComboBox(this);
    ui.half->addItems(HalfYearChoices());
    // Months 7–12 select the second half.
    ui.half->setCurrentIndex(QDate::currentDate().month() > 6 ? 1 : 0);
    auto* period = new QHBoxLayout;
    period->addWidget(ui.kind, 1);
    period->addWidget(ui.month, 1);
    period->addWidget(ui.half, 1);
    form->addRow(QStringLiteral("Період звітності:"), period);

    ui.director = new QLineEdit(this);
    ui.director->setReadOnly(true);
    form->addRow(QStringLiteral("Керівник:"), ui.director);
    ui.doctor = new QComboBox(this);
    ui.doctor->setMinimumWidth(280);
    form->addRow(QStringLiteral("Лікар:"), ui.doctor);

    ui.progress = new QProgressBar(this);
    ui.progress->setRange(0, 100);
    ui.progress->hide();
    ui.written = new QLabel(this);
    ui.written->setWordWrap(true);
    ui.written->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.written->hide();

    ui.exportButton = new QPushButton(QStringLiteral("Експорт в Excel"), this);
    ui.exitButton = new QPushButton(QStringLiteral("Вихід"), this);
    ui.exportButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.exportButton);
    buttons->addWidget(ui.exitButton);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(ui.progress);
    v->addWidget(ui.written);
    v->addStretch(1);
    v->addLayout(buttons);

    connect(ui.kind, &QComboBox::currentIndexChanged, this, &Tf39Form::ShowPeriodChoice);
    // The lambda drops Export's result.
    connect(ui.exportButton, &QPushButton::clicked, this, [this] { Export(); });
    connect(ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    ShowPeriodChoice();
    resize(520, sizeHint().height());
}

void Tf39Form::showEvent(QShowEvent* event) {
    ui.director->setText(PracticeSettings::Read().director);
    QStringList names = m_ctx.logins.Names();
    if (!names.isEmpty()) names[0] = QStringLiteral("Усі лікарі");
    ui.doctor->clear();
    ui.doctor->addItems(names);
    // A user missing from the list falls back to entry 0, all doctors.
    ui.doctor->setCurrentIndex(qMax(0, m_ctx.logins.PositionOf(m_ctx.user.number)));
    ui.doctor->setEnabled(m_ctx.user.rights.allreg);
    QDialog::showEvent(event);
}

void Tf39Form::ShowPeriodChoice() {
    // For the year kind, both month and half choices are hidden.
    ui.month->setVisible(ui.kind->currentIndex() == 0);
    ui.half->setVisible(ui.kind->currentIndex() == 1);
}

void Tf39Form::SetProgress(int percent) {
    ui.progress->setValue(percent);
    // Repaints the bar during a long count while keyboard and mouse input stay queued, so the user
    // cannot trigger a second export meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Without the right to work for all doctors a user counts only his own patients, whatever the
// list shows.
int Tf39Form::ChosenDoctorPosition() const {
    // With allreg the list's choice is used as it stands, and position 0 means all doctors.
    if (m_ctx.user.rights.allreg) return ui.doctor->currentIndex();
    return qMax(0, m_ctx.logins.PositionOf(m_ctx.user.number));
}

bool Tf39Form::Export() {
    // Without the health-reports menu right, nothing is shown and false is returned.
    if (!MenuAccessFor(m_ctx.user).healthReports) return false;
    ui.progress->setValue(0);
    ui.progress->show();
    ui.exportButton->setEnabled(false);
    bool done = false;
    Guarded([this, &done] {
        const int kind = ui.kind->currentIndex();
        // which is the month 1–12 for kind 0, otherwise the half 1–2: month index 2 gives 3. For
        // the year kind the half choice still supplies it.
        const int which = kind == 0 ? ui.month->currentIndex() + 1 : ui.half->currentIndex() + 1;
        const int year = ui.year->value();
        const F39Period period = Form039Period(kind, year, which);
        const int position = ChosenDoctorPosition();
        // Position 0 gives -1, meaning all doctors. A kNotInList result ends the export with done
        // still false.
        const int doctor = position > 0 ? m_ctx.logins.UserNumberAt(position) : -1;
        if (doctor == LoginList::kNotInList) return;
        const F39Table table = CountForm039(m_ctx.db, period, doctor, [this](int p) { SetProgress(p); });
        // All doctors leaves the header name empty.
        const QString name = doctor >= 0 ? m_ctx.logins.NameAt(position) : QString();
        const Workbook book =
            Form039Workbook(table, period, Form039HeaderFromSettings(name, Form039PeriodText(kind, year, which)));
        const QString path = Form039WorkbookPath();
        // If saving fails, Guarded is given kFailed and the export stops before the path is shown.
        if (!Guarded(kFailed, [&] { SaveXlsx(book, path); })) return;
        SetProgress(100);
        ui.written->setText(WorkbookWrittenText(path));
        ui.written->show();
        // If the workbook was written but could not be opened, a warning is shown and the result
        // stays false.
        if (!OpenWorkbook(path)) {
            ShowWarning(WorkbookNotOpenedText(path));
            return;
        }
        done = true;
    });
    // Runs whatever way the guarded block ended, so the button and bar are always restored.
    ui.exportButton->setEnabled(true);
    ui.progress->hide();
    return done;
}

}  // namespace orvex
