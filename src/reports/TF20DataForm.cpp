/*
 * A dialog for the yearly Form 20 data: title fields, place, counts, a fixed eight-row staff table
 * and three read-only values taken from base settings. Each show reloads every field from
 * F20Data::Read while m_loading is set, so the change handlers leave Save disabled until the user
 * edits something. Save writes the fields back. Generate counts the year's figures for the chosen
 * doctor, writes them with the current, possibly unsaved, fields to an xlsx workbook and tries to
 * open it. The two "..." buttons open the base-settings window and then refresh only the read-only
 * values.
 */
#include "reports/TF20DataForm.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/MenuAccess.h"
#include "core/Prompt.h"
#include "app/TMainOptionsForm.h"
#include "reports/Form20.h"
#include "reports/Form20Workbook.h"
#include "reports/WorkbookOpener.h"
#include "reports/XlsxWriter.h"

namespace orvex {
namespace {

const QString kCaption = QStringLiteral("Форма № 20");
const QString kFailed = QStringLiteral("При формуванні звіту виникли помилки при завантаженні Microsoft Excel !");

// True for empty text as well, so a cleared cell is accepted; signs, spaces and decimal points
// fail, e.g. "-1" or "2.5".
bool DigitsOnly(const QString& text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

TF20DataForm::TF20DataForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(kCaption);

    auto* title = new QFormLayout;
    ui.recipient = new QLineEdit(this);
    ui.sender = new QLineEdit(this);
    title->addRow(new QLabel(QStringLiteral("Кому подається (назва і адреса одержувача):"), this));
    title->addRow(ui.recipient);
    title->addRow(new QLabel(QStringLiteral("Ким подається (назва та адреса організації):"), this));
    title->addRow(ui.sender);

    ui.year = new QSpinBox(this);
    // Limited to 2000..2999 and set to the current year here only; Load leaves the year untouched.
    ui.year->setRange(2000, 2999);
    ui.year->setValue(QDate::currentDate().year());
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Звіт за"), this));
    yearRow->addWidget(ui.year);
    yearRow->addWidget(new QLabel(QStringLiteral("рік."), this));
    yearRow->addStretch(1);
    title->addRow(yearRow);

    auto* place = new QGridLayout;
    ui.institutionType = new QComboBox(this);
    // Editable, so a type outside the list can be typed; Fields stores the shown text, not an
    // index.
    ui.institutionType->setEditable(true);
    ui.institutionType->addItems(Form20InstitutionTypes());
    // The region is stored as an index into Form20Regions, so a saved value means the entry at
    // that position of the list.
    ui.region = new QComboBox(this);
    ui.region->addItems(Form20Regions());
    ui.district = new QLineEdit(this);
    ui.place = new QLineEdit(this);
    ui.postalAddress = new QLineEdit(this);
    place->addWidget(new QLabel(QStringLiteral("Тип закладу:"), this), 0, 0);
    place->addWidget(ui.institutionType, 0, 1);
    place->addWidget(new QLabel(QStringLiteral("АРК Крим, область:"), this), 0, 2);
    place->addWidget(ui.region, 0, 3);
    place->addWidget(new QLabel(QStringLiteral("Район:"), this), 1, 0);
    place->addWidget(ui.district, 1, 1);
    place->addWidget(new QLabel(QStringLiteral("Населений пункт:"), this), 1, 2);
    place->addWidget(ui.place, 1, 3);
    place->addWidget(new QLabel(QStringLiteral("Поштова адреса:"), this), 2, 0);
    place->addWidget(ui.postalAddress, 2, 1, 1, 3);
    place->setColumnStretch(1, 1);
    place->setColumnStretch(3, 1);

    auto* counts = new QGridLayout;
    ui.hoursWorked = new QSpinBox(this);
    ui.hoursWorked->setRange(0, 99999999);
    ui.xrayUnits = new QSpinBox(this);
    ui.xrayUnits->setRange(0, 9999);
    ui.chairs = new QLineEdit(this);
    // Chairs, director and institution are read-only here; they change only through the
    // base-settings window.
    ui.chairs->setReadOnly(true);
    ui.director = new QLineEdit(this);
    ui.director->setReadOnly(true);
    ui.zaklad = new QLineEdit(this);
    ui.zaklad->setReadOnly(true);
    ui.directorButton = new QToolButton(this);
    ui.directorButton->setText(QStringLiteral("..."));
    ui.directorButton->setToolTip(QStringLiteral("Базові налаштування"));
    ui.zakladButton = new QToolButton(this);
    ui.zakladButton->setText(QStringLiteral("..."));
    ui.zakladButton->setToolTip(QStringLiteral("Базові налаштування"));
    ui.doctor = new QComboBox(this);
    counts->addWidget(new QLabel(QStringLiteral("Кількість відпрацьованих годин"), this), 0, 0);
    counts->addWidget(ui.hoursWorked, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("Кількість рентгенапаратів:"), this), 0, 2);
    counts->addWidget(ui.xrayUnits, 0, 3, 1, 2);
    counts->addWidget(new QLabel(QStringLiteral("Кількість стоматологічних установок:"), this), 1, 0);
    counts->addWidget(ui.chairs, 1, 1);
    counts->addWidget(new QLabel(QStringLiteral("Лікар:"), this), 1, 2);
    counts->addWidget(ui.doctor, 1, 3, 1, 2);
    counts->addWidget(new QLabel(QStringLiteral("Керівник:"), this), 2, 0);
    counts->addWidget(ui.director, 2, 1, 1, 3);
    counts->addWidget(ui.directorButton, 2, 4);
    counts->addWidget(new QLabel(QStringLiteral("Заклад:"), this), 3, 0);
    counts->addWidget(ui.zaklad, 3, 1, 1, 3);
    counts->addWidget(ui.zakladButton, 3, 4);
    counts->setColumnStretch(1, 1);
    counts->setColumnStretch(3, 1);

    // Eight rows by six columns: column 0 holds the fixed row titles, columns 1..5 the entered
    // counts; Load, Fields and StaffChanged all index this shape.
    ui.staff = new QTableWidget(8, 6, this);
    ui.staff->setHorizontalHeaderLabels(Form20StaffColumnTitles());
    ui.staff->verticalHeader()->hide();
    ui.staff->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui.staff->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < 8; ++row) {
        auto* titleItem = new QTableWidgetItem(Form20StaffRowTitles()[row]);
        // Enabled only, not editable, so the title cells cannot be changed by the user.
        titleItem->setFlags(Qt::ItemIsEnabled);
        ui.staff->setItem(row, 0, titleItem);
        for (int c = 1; c < 6; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            ui.staff->setItem(row, c, item);
        }
    }
    // Rows get a fixed height, and the table's height is pinned to the header, the frame and eight
    // rows, so all rows fit exactly.
    ui.staff->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui.staff->verticalHeader()->setDefaultSectionSize(ui.staff->fontMetrics().height() + 10);
    int staffHeight = ui.staff->horizontalHeader()->sizeHint().height() + 2 * ui.staff->frameWidth();
    for (int row = 0; row < 8; ++row) staffHeight += ui.staff->rowHeight(row);
    ui.staff->setMinimumHeight(staffHeight);
    ui.staff->setMaximumHeight(staffHeight);

    ui.generateButton = new QPushButton(QStringLiteral("Згенерувати звіт"), this);
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    ui.exitButton = new QPushButton(QStringLiteral("Вихід"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui.generateButton);
    buttons->addStretch(1);
    buttons->addWidget(ui.saveButton);
    buttons->addWidget(ui.exitButton);

    auto* v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addLayout(place);
    v->addLayout(counts);
    v->addWidget(ui.staff);
    // Hidden until Generate writes a workbook; selectable so the shown path can be copied.
    ui.written = new QLabel(this);
    ui.written->setWordWrap(true);
    ui.written->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.written->hide();
    v->addWidget(ui.written);
    v->addLayout(buttons);

    // Every editable field leads to Changed; staff cells go to StaffChanged instead, which also
    // checks the text.
    for (QLineEdit* e : {ui.recipient, ui.sender, ui.district, ui.place, ui.postalAddress})
        connect(e, &QLineEdit::textChanged, this, &TF20DataForm::Changed);
    connect(ui.institutionType, &QComboBox::currentTextChanged, this, &TF20DataForm::Changed);
    connect(ui.region, &QComboBox::currentIndexChanged, this, &TF20DataForm::Changed);
    for (QSpinBox* s : {ui.hoursWorked, ui.xrayUnits}) connect(s, &QSpinBox::valueChanged, this, &TF20DataForm::Changed);
    connect(ui.staff, &QTableWidget::itemChanged, this, &TF20DataForm::StaffChanged);
    connect(ui.saveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(ui.generateButton, &QPushButton::clicked, this, [this] { Generate(); });
    // Exit rejects without saving; the next show reloads from storage, so unsaved edits are
    // dropped.
    connect(ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.directorButton, &QToolButton::clicked, this, &TF20DataForm::OpenBaseSettings);
    connect(ui.zakladButton, &QToolButton::clicked, this, &TF20DataForm::OpenBaseSettings);
    resize(760, sizeHint().height());
}

void TF20DataForm::showEvent(QShowEvent* event) {
    // Loading on each show, not once in the constructor, makes every opening start from the stored
    // data.
    Load();
    QDialog::showEvent(event);
}

void TF20DataForm::Load() {
    // m_loading stays set through every setter below, so Changed and StaffChanged ignore the
    // signals these setters emit.
    m_loading = true;
    const F20Data d = F20Data::Read();
    ui.recipient->setText(d.recipient);
    ui.sender->setText(d.sender);
    ui.institutionType->setCurrentText(d.institutionType);
    // A stored index outside the list clears the selection (-1) instead of picking some other
    // region.
    ui.region->setCurrentIndex(d.region >= 0 && d.region < ui.region->count() ? d.region : -1);
    ui.district->setText(d.district);
    ui.place->setText(d.place);
    ui.postalAddress->setText(d.postalAddress);
    ui.hoursWorked->setValue(d.hoursWorked);
    ui.xrayUnits->setValue(d.xrayUnits);
    for (int row = 0; row < 8; ++row)
        for (int c = 1; c < 6; ++c) ui.staff->item(row, c)->setText(d.staff[row].value(c));
    LoadBaseSettings(d);

    QStringList names = m_ctx.logins.Names();
    // Entry 0 of the login list is relabelled as all doctors; Generate turns position 0 into
    // doctor -1.
    if (!names.isEmpty()) names[0] = QStringLiteral("Усі лікарі");
    ui.doctor->clear();
    ui.doctor->addItems(names);
    // A negative position falls back to entry 0.
    ui.doctor->setCurrentIndex(qMax(0, m_ctx.logins.PositionOf(m_ctx.user.number)));
    // Only users with the allreg right may pick another doctor; without it Generate also ignores
    // this combo.
    ui.doctor->setEnabled(m_ctx.user.rights.allreg);
    // Save starts disabled after each load, even if edits had enabled it before.
    ui.saveButton->setEnabled(false);
    m_loading = false;
}

void TF20DataForm::LoadBaseSettings(const F20Data& d) {
    // Called from Load and after the base-settings window closes, so only these three values are
    // refreshed there.
    ui.chairs->setText(QString::number(d.chairs));
    ui.director->setText(d.director);
    ui.zaklad->setText(d.zaklad);
}

void TF20DataForm::Changed() {
    if (!m_loading) ui.saveButton->setEnabled(true);
}

void TF20DataForm::StaffChanged(QTableWidgetItem* item) {
    // Changes made while loading, and changes to the title column, are ignored.
    if (m_loading || item->column() == 0) return;
    // Only whole numbers of persons: anything else empties the cell.
    if (!DigitsOnly(item->text())) item->setText(QString());
    ui.saveButton->setEnabled(true);
}

// Each staff row is stored as its title followed by the five cell texts, six entries in all;
// chairs goes back through toInt, so empty text gives 0.
F20Data TF20DataForm::Fields() const {
    F20Data d;
    d.recipient = ui.recipient->text();
    d.sender = ui.sender->text();
    d.institutionType = ui.institutionType->currentText();
    d.region = ui.region->currentIndex();
    d.district = ui.district->text();
    d.place = ui.place->text();
    d.postalAddress = ui.postalAddress->text();
    d.hoursWorked = ui.hoursWorked->value();
    d.xrayUnits = ui.xrayUnits->value();
    for (int row = 0; row < 8; ++row) {
        QStringList cells{Form20StaffRowTitles()[row]};
        for (int c = 1; c < 6; ++c) cells << ui.staff->item(row, c)->text();
        d.staff.append(cells);
    }
    d.chairs = ui.chairs->text().toInt();
    d.director = ui.director->text();
    d.zaklad = ui.zaklad->text();
    return d;
}

bool TF20DataForm::Save() {
    const bool saved = Guarded([this] { Fields().Write(); });
    // The button is disabled only after a successful write, so a failed save can be retried.
    if (saved) ui.saveButton->setEnabled(false);
    return saved;
}

void TF20DataForm::OpenBaseSettings() {
    // Does nothing without the base-settings right or when that window does not exist.
    if (!MenuAccessFor(m_ctx.user).baseSettings || !m_ctx.windows.mainOptions) return;
    m_ctx.windows.mainOptions->exec();
    // Rereads stored data but applies only the base-settings fields, so unsaved edits elsewhere
    // stay on screen.
    LoadBaseSettings(F20Data::Read());
}

bool TF20DataForm::Generate() {
    // Without the health-reports right nothing is generated and false is returned.
    if (!MenuAccessFor(m_ctx.user).healthReports) return false;
    setWindowTitle(kCaption + QStringLiteral(" - Формування звіту ..."));
    // The dialog stays disabled and retitled for the whole run; both are restored after Guarded
    // returns, whether the body finished, stopped early or threw.
    setEnabled(false);
    bool done = false;
    Guarded([this, &done] {
        // Without the right to work for all doctors a user counts only his own patients.
        const int position =
            m_ctx.user.rights.allreg ? ui.doctor->currentIndex() : qMax(0, m_ctx.logins.PositionOf(m_ctx.user.number));
        // Position 0, all doctors, becomes -1; any other position gives the user number stored at
        // that entry, e.g. position 2 gives entry 2's number.
        const int doctor = position > 0 ? m_ctx.logins.UserNumberAt(position) : -1;
        // A position with no user behind it stops before anything is counted or written.
        if (doctor == LoginList::kNotInList) return;
        const F20Data fields = Fields();
        // The count uses the year and the hours worked as they stand in the dialog, saved or not.
        const F20Values values = CountForm20(m_ctx.db, ui.year->value(), doctor, fields.hoursWorked);
        const QString path = Form20WorkbookPath();
        // A failed write shows the Excel error text and stops before the path is shown.
        if (!Guarded(kFailed, [&] { SaveXlsx(Form20Workbook(values, fields, ui.year->value()), path); })) return;
        // The written path is shown even when opening the workbook fails below.
        ui.written->setText(WorkbookWrittenText(path));
        ui.written->show();
        // If the workbook cannot be opened the user is warned with its path, and the result stays
        // false.
        if (!OpenWorkbook(path)) {
            ShowWarning(WorkbookNotOpenedText(path));
            return;
        }
        done = true;
    });
    setWindowTitle(kCaption);
    setEnabled(true);
    return done;
}

}  // namespace orvex
