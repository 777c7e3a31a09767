/*
 * A modal dialog that adds one reminder. Ask fills in the patient, the due day and the doctor
 * list, then runs exec. Add checks the text, stores the reminder with AddReminder, tells the other
 * workstations and this one, and accepts. The due day can be typed or set by a preset;
 * m_presetting separates date changes made in code from those made by the user, so that only a
 * hand edit resets the preset combo to its first item. m_pid holds the patient number, 0 for none,
 * and done() clears it and the patient field whenever the dialog closes.
 */
#include "scheduling/TNewNagadForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "patients/TFindForm.h"
#include "scheduling/Reminders.h"
#include "widgets/DialogButtons.h"

namespace orvex {

TNewNagadForm::TNewNagadForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Нове нагадування"));
    resize(520, 190);
    auto* v = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    ui.patient = new QLineEdit(this);
    // Read-only, so the name only comes from Ask or ChoosePatient and always matches m_pid.
    ui.patient->setReadOnly(true);
    ui.search = new QPushButton(QStringLiteral("Пошук..."), this);
    // Not auto-default, so Enter in the dialog never starts a patient search.
    ui.search->setAutoDefault(false);
    ui.text = new QLineEdit(this);
    ui.due = new QDateEdit(this);
    ui.due->setCalendarPopup(true);
    ui.due->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ui.preset = new QComboBox(this);
    ui.preset->addItems(ReminderPresetNames());
    ui.doctor = new QComboBox(this);
    form->addWidget(new QLabel(QStringLiteral("Пацієнт:"), this), 0, 0);
    form->addWidget(ui.patient, 0, 1, 1, 2);
    form->addWidget(ui.search, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Текст нагадування:"), this), 1, 0);
    form->addWidget(ui.text, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Нагадування на:"), this), 2, 0);
    form->addWidget(ui.due, 2, 1);
    form->addWidget(ui.preset, 2, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Лікар:"), this), 3, 0);
    form->addWidget(ui.doctor, 3, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(2, 1);
    v->addLayout(form);
    v->addStretch(1);
    const DialogButtons buttons = AddDialogButtons(this, v, QStringLiteral("Додати"));
    ui.add = buttons.accept;
    ui.cancel = buttons.cancel;

    connect(ui.search, &QPushButton::clicked, this, &TNewNagadForm::ChoosePatient);
    connect(ui.add, &QPushButton::clicked, this, &TNewNagadForm::Add);
    connect(ui.patient, &QLineEdit::textChanged, this, &TNewNagadForm::UpdateAdd);
    // activated fires only on a user's choice, not on setCurrentIndex; when PresetDueDay yields no
    // date the day is left as it is.
    connect(ui.preset, &QComboBox::activated, this, [this](int preset) {
        if (const std::optional<QDate> due = PresetDueDay(preset, QDate::currentDate())) {
            // The flag keeps the dateChanged handler below from resetting the preset that was just
            // chosen.
            m_presetting = true;
            ui.due->setDate(*due);
            m_presetting = false;
        }
    });
    connect(ui.due, &QDateEdit::dateChanged, this, [this] {
        // A hand-edited day returns the combo to its first item, so the combo never names a preset
        // the day no longer matches.
        if (!m_presetting) ui.preset->setCurrentIndex(0);
    });
}

bool TNewNagadForm::Ask(const QDate& day, const QString& patient, int pid) {
    ui.patient->setText(patient);
    // An empty name means a reminder about no patient, so pid becomes 0 whatever was passed.
    m_pid = patient.isEmpty() ? 0 : pid;
    ui.text->clear();
    ui.doctor->clear();
    // The administrator is nobody's doctor: the list starts at the first user.
    const QStringList names = m_ctx.logins.Names().mid(1);
    ui.doctor->addItems(names);
    const int own = m_ctx.logins.PositionOf(m_ctx.user.number);
    // The combo lacks the first login, so a full-list position maps one lower: position 3 is index
    // 2; position 0 or below falls back to the first doctor.
    ui.doctor->setCurrentIndex(own > 0 ? own - 1 : 0);
    // Only a user with allreg may file the reminder under another doctor; the rest keep their own.
    ui.doctor->setEnabled(m_ctx.user.rights.allreg);
    m_presetting = true;
    // An invalid day falls back to today; the flag stops this change from moving the preset, which
    // is set explicitly next.
    ui.due->setDate(day.isValid() ? day : QDate::currentDate());
    m_presetting = false;
    ui.preset->setCurrentIndex(0);
    // Here a reminder without a patient is allowed, so only the doctor list decides whether Add is
    // enabled.
    ui.add->setEnabled(ui.doctor->count() > 0);
    ui.text->setFocus();
    return exec() == QDialog::Accepted;
}

// Runs when the patient name changes, and from then on Add also needs a name.
void TNewNagadForm::UpdateAdd() {
    ui.add->setEnabled(!ui.patient->text().isEmpty() && ui.doctor->count() > 0);
}

void TNewNagadForm::ChoosePatient() {
    if (!m_ctx.windows.find) return;
    // A cancelled search returns nothing and leaves the patient as it was.
    if (const std::optional<TFindForm::Hit> hit = m_ctx.windows.find->Find(TFindForm::ReminderMode)) {
        ui.patient->setText(hit->name);
        m_pid = hit->pid;
    }
}

void TNewNagadForm::Add() {
    const int position = ui.doctor->currentIndex();
    if (position < 0) return;
    // Adding 1 undoes the shift made in Ask, mapping the combo index back to the full login list.
    const int uid = m_ctx.logins.UserNumberAt(position + 1);
    const QString text = ui.text->text();
    // Enter accepts the dialog wherever the caret is; a reminder of nothing is refused.
    if (text.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Текст нагадування не може бути пустим !"));
        ui.text->setFocus();
        return;
    }
    // When storing fails the dialog stays open with everything typed kept.
    if (!Guarded([&] { orvex::AddReminder(m_ctx.db, m_pid, text, ui.due->date(), uid); })) return;
    m_ctx.network->SendNotification(kReminderRefresh);
    // The other workstations learn of it from "nagad"; this one's reminder button is lit at once.
    Q_EMIT m_ctx.notifications.reminderRefresh();
    accept();
}

// Both accept and reject end here, so the next Ask starts without the previous patient or pid.
void TNewNagadForm::done(int result) {
    ui.patient->clear();
    m_pid = 0;
    QDialog::done(result);
}

}  // namespace orvex
