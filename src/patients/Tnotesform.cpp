/*
 * Edits the current patient's note directly in the card file's patient row. Each keystroke puts
 * that row into edit and copies the text into its "notes" field, so the note is saved or cancelled
 * together with the card file's pending edit. Save and Cancel act through the card file window.
 * m_loading marks text set by the program itself, so NoteEdited ignores it.
 */
#include "patients/Tnotesform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Prompt.h"
#include "core/db/RowSet.h"
#include "patients/Notes.h"
#include "patients/TKartForm.h"

namespace orvex {

Tnotesform::Tnotesform(Context& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Додаткова інформація про пацієнта"));
    resize(420, 200);
    auto* v = new QVBoxLayout(this);
    ui.patient = new QLabel(this);
    ui.patient->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(ui.patient);
    ui.note = new QPlainTextEdit(this);
    ui.note->setToolTip(QStringLiteral("Не більше %1 символів").arg(kNoteLength));
    v->addWidget(ui.note, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Відмінити"), this);
    buttons->addWidget(ui.saveButton);
    buttons->addWidget(ui.cancelButton);
    v->addLayout(buttons);

    connect(ui.note, &QPlainTextEdit::textChanged, this, &Tnotesform::NoteEdited);
    connect(ui.saveButton, &QPushButton::clicked, this, &Tnotesform::Save);
    connect(ui.cancelButton, &QPushButton::clicked, this, &Tnotesform::Cancel);
    connect(&ctx.patient, &CurrentPatient::changed, this, &Tnotesform::PatientChanged);
}

void Tnotesform::ShowNote() {
    // Without a current patient the window does not open.
    if (!m_ctx.patient.IsPresent()) return;
    Load();
    show();
    raise();
    activateWindow();
    ui.note->setFocus();
    ui.note->moveCursor(QTextCursor::End);
}

void Tnotesform::Load() {
    m_loading = true;
    ui.patient->setText(m_ctx.patient.Text(QStringLiteral("pname")));
    ui.note->setPlainText(m_ctx.patient.Text(QStringLiteral("notes")));
    ui.note->moveCursor(QTextCursor::End);
    m_loading = false;
}

void Tnotesform::PatientChanged() {
    if (!isVisible()) return;
    if (!m_ctx.patient.IsPresent()) {
        // When the list is closed for a reload the window stays open; it closes only when an open
        // list has no patient.
        if (m_ctx.patient.IsListOpen()) close();
        return;
    }
    // A reload happens only when the note or name shown differs from the row, so a refresh that
    // leaves them equal does not move the caret.
    if (ui.note->toPlainText() != m_ctx.patient.Text(QStringLiteral("notes")) ||
        ui.patient->text() != m_ctx.patient.Text(QStringLiteral("pname")))
        Load();
}

void Tnotesform::NoteEdited() {
    if (m_loading) return;
    QString text = ui.note->toPlainText();
    const QString stored = m_ctx.patient.Text(QStringLiteral("notes"));
    if (text == stored) return;
    // Locked on another workstation (or nobody chosen): typing has no effect.
    bool editing = false;
    Guarded([&] { editing = m_ctx.patient.Edit(); });
    // When the edit is refused, the stored note is loaded again, which undoes the keystroke.
    if (!editing) {
        Load();
        return;
    }
    if (text.size() > kNoteLength) {
        // What goes past the limit is not taken; the caret stays where the typing was.
        const int caret = ui.note->textCursor().position();
        const int extra = int(text.size()) - kNoteLength;
        // The surplus is taken from just before the caret. For example, 3 characters too many with
        // the caret at 10 removes characters 7–9 and puts the caret at 7.
        text.remove(std::max(0, caret - extra), extra);
        // m_loading stops setPlainText from re-entering NoteEdited through textChanged.
        m_loading = true;
        ui.note->setPlainText(text);
        QTextCursor cursor = ui.note->textCursor();
        cursor.setPosition(std::min(std::max(0, caret - extra), int(text.size())));
        ui.note->setTextCursor(cursor);
        m_loading = false;
    }
    // The text, trimmed to the limit, goes into the row's pending edit and is written when the
    // card file saves.
    Guarded([&] { m_ctx.patient.SetValue(QStringLiteral("notes"), text); });
}

void Tnotesform::Save() {
    TKartForm* kart = m_ctx.windows.kart.get();
    // Saving goes through the card file, because the edit belongs to its patient row.
    if (kart && kart->patients().IsEditing()) {
        kart->SaveChanges();
        if (kart->patients().IsEditing()) return;  // not saved: the note stays for the user to mend
    }
    close();
}

void Tnotesform::Cancel() {
    TKartForm* kart = m_ctx.windows.kart.get();
    // The card file's pending edit of the patient row, which is where the note was typed, is
    // dropped before the window closes.
    if (kart && kart->patients().IsEditing()) kart->patients().Cancel();
    close();
}

}  // namespace orvex
