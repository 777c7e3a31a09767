#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace orvex {

class Context;

// "Нове нагадування": a dated note for a doctor, about a patient or about nothing in particular.
class TNewNagadForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewNagadForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally with the due day and, when given, the patient; true when a
    // reminder was added.
    bool Ask(const QDate& day, const QString& patient = {}, int pid = 0);
    void ChoosePatient();  // the search button
    void Add();            // "Додати"

    struct Ui {
        QLineEdit* patient = nullptr;
        QPushButton* search = nullptr;
        QLineEdit* text = nullptr;
        QDateEdit* due = nullptr;
        QComboBox* preset = nullptr;
        QComboBox* doctor = nullptr;
        QPushButton* add = nullptr;
        QPushButton* cancel = nullptr;
    } ui;

protected:
    void done(int result) override;

private:
    void UpdateAdd();

    Context& m_ctx;
    int m_pid = 0;
    bool m_presetting = false;
};

}  // namespace orvex
