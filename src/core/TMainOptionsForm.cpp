/*
 * Edits the practice settings, the workstation's backup options and the database's card-number
 * counter. The fields are refilled from storage on every show, so edits left unsaved by
 * "Відмінити" are gone the next time. Save writes the workstation options first, then re-derives
 * the configuration paths, then writes the practice file and finally the counter. The dialog
 * closes only when all of that succeeded.
 */
#include "core/TMainOptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/Context.h"
#include "core/Paths.h"
#include "core/PracticeSettings.h"
#include "core/Prompt.h"
#include "core/Role.h"

namespace orvex {
namespace {

// Matches the spin boxes' 1–999 range; a stored 0 shows as 1 and 1500 shows as 999.
int Clamp(int value) {
    return std::clamp(value, 1, 999);
}

}  // namespace

TMainOptionsForm::TMainOptionsForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Базові налаштування"));
    auto* v = new QVBoxLayout(this);

    auto* practice = new QGroupBox(QStringLiteral("Заклад"), this);
    auto* form = new QFormLayout(practice);
    zaklad = new QLineEdit(practice);
    director = new QLineEdit(practice);
    zkpo = new QLineEdit(practice);
    edrpou = new QLineEdit(practice);
    form->addRow(QStringLiteral("Назва закладу:"), zaklad);
    form->addRow(QStringLiteral("Керівник:"), director);
    form->addRow(QStringLiteral("Код закладу за ЗКПО"), zkpo);
    form->addRow(QStringLiteral("Код закладу за ЄДРПОУ"), edrpou);
    formulaType = new QComboBox(practice);
    formulaType->addItems({QStringLiteral("Стандартна форма (напир: |_2; |`3)"),
                           QStringLiteral("Європейські позначення (напр: 22; 33)")});
    form->addRow(QStringLiteral("Вид зубної формули"), formulaType);
    workPlaces = new QSpinBox(practice);
    workPlaces->setRange(1, 999);
    form->addRow(QStringLiteral("Кількість робочих місць (установок)"), workPlaces);
    auto* numberRow = new QHBoxLayout;
    cardNumber = new QLineEdit(practice);
    // Any stored counter must be shown and kept: the whole positive range of the column.
    cardNumber->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), cardNumber));
    auto* autoDetect = new QPushButton(QStringLiteral("Автовизначення"), practice);
    connect(autoDetect, &QPushButton::clicked, this, &TMainOptionsForm::AutoDetect);
    numberRow->addWidget(cardNumber, 1);
    numberRow->addWidget(autoDetect);
    form->addRow(QStringLiteral("Почати номерацію мед. карт з номера:"), numberRow);
    v->addWidget(practice);

    auto* backups = new QGroupBox(QStringLiteral("Резрвне копіювання"), this);
    auto* backupForm = new QFormLayout(backups);
    backupCount = new QSpinBox(backups);
    backupCount->setRange(1, 999);
    backupForm->addRow(QStringLiteral("Максимальна к-ть архівів:"), backupCount);
    auto* pathRow = new QHBoxLayout;
    backupPath = new QLineEdit(backups);
    auto* folder = new QToolButton(backups);
    folder->setText(QStringLiteral("..."));
    connect(folder, &QToolButton::clicked, this, &TMainOptionsForm::ChooseBackupFolder);
    pathRow->addWidget(backupPath, 1);
    pathRow->addWidget(folder);
    backupForm->addRow(QStringLiteral("Куди зберігати архіви:"), pathRow);
    v->addWidget(backups);

    netOpt = new QCheckBox(QStringLiteral("Використовувати налаштування сервера"), this);
    v->addWidget(netOpt);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Зберегти"), this);
    auto* cancel = new QPushButton(QStringLiteral("Відмінити"), this);
    // Enter in any line edit triggers Save.
    save->setDefault(true);
    // On failure the dialog stays open with what the user typed, so they can correct it and save
    // again.
    connect(save, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    // The width is fixed at 560 and the height comes from the layout.
    resize(560, sizeHint().height());
}

void TMainOptionsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reloaded on each show rather than once at construction, so values changed elsewhere since
    // the last opening are shown.
    Load();
}

void TMainOptionsForm::Load() {
    // Only a client workstation may change the option, but its stored value is shown checked or
    // unchecked in every role.
    netOpt->setEnabled(WorkstationRole() == Role::Client);

    const PracticeSettings practice = PracticeSettings::Read();
    const int type = practice.formulaType;
    // A stored type outside the list (say 5 with two entries) leaves no item selected. Save then
    // writes -1 unless the user picks one.
    formulaType->setCurrentIndex(type >= 0 && type < formulaType->count() ? type : -1);
    workPlaces->setValue(Clamp(practice.maxWorkPlaces));
    director->setText(practice.director);
    zaklad->setText(practice.zaklad);
    zkpo->setText(practice.zkpo);
    edrpou->setText(practice.edrpou);

    const WorkstationOptions station = WorkstationOptions::Read();
    backupPath->setText(station.backupPath);
    backupCount->setValue(Clamp(station.backupCount));
    netOpt->setChecked(station.netOpt);

    // No stored counter shows an empty field. A database error leaves the text from the previous
    // showing.
    Guarded([this] {
        const std::optional<qlonglong> counter = CardCounter(m_ctx.db);
        cardNumber->setText(counter ? QString::number(*counter) : QString());
    });
}

void TMainOptionsForm::AutoDetect() {
    // This only fills the field; the counter is written to the database only by Save.
    Guarded([this] { cardNumber->setText(QString::number(NextFreeCardNumber(m_ctx.db))); });
}

void TMainOptionsForm::ChooseBackupFolder() {
    const QString folder = ChooseFolder(QStringLiteral("Виберіть папку"), backupPath->text());
    // An empty answer keeps the path already in the field.
    if (!folder.isEmpty()) backupPath->setText(folder);
}

bool TMainOptionsForm::Save() {
    return Guarded([this] {
        // This write comes first because InitPaths reads NETOPT. If it throws, nothing below is
        // written and Save returns false.
        WorkstationOptions{.backupPath = backupPath->text(),
                           .backupCount = backupCount->value(),
                           .netOpt = netOpt->isChecked()}
            .Write();
        // The configuration folder in use, and with it the practice's file, follows NETOPT.
        InitPaths();

        // Written after InitPaths, so the file lands in the configuration folder the new NETOPT
        // selects.
        PracticeSettings{.formulaType = formulaType->currentIndex(),
                         .maxWorkPlaces = workPlaces->value(),
                         .director = director->text(),
                         .zaklad = zaklad->text(),
                         .zkpo = zkpo->text(),
                         .edrpou = edrpou->text()}
            .Write();

        bool numeric = false;
        // An empty field, as Load leaves it when no counter is stored, fails to parse and keeps
        // the stored counter unchanged. "120" sets it to 120.
        const qlonglong number = cardNumber->text().toLongLong(&numeric);
        if (numeric) SetCardCounter(m_ctx.db, number);
        // The form 20 window takes the head's and institution's names from here once it exists.
    });
}

}  // namespace orvex
