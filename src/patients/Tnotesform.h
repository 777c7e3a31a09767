#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvex {

class Context;

// "Додаткова інформація про пацієнта": the current patient's short note, edited in the card
// file's patient row (under its lock). Stays on top; closes when the card file has no patient.
class Tnotesform : public QWidget {
    Q_OBJECT
public:
    explicit Tnotesform(Context& ctx, QWidget* parent = nullptr);

    void ShowNote();  // opens on the current patient, the caret at the end of the note
    void Save();      // "Зберегти"
    void Cancel();    // "Відмінити"

    struct Ui {
        QLabel* patient = nullptr;
        QPlainTextEdit* note = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    void Load();
    void NoteEdited();
    void PatientChanged();

    Context& m_ctx;
    bool m_loading = false;
};

}  // namespace orvex
