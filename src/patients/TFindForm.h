#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvex {

class Context;

// "Пошук пацієнтів": finds patients by a piece of text in their name, notes, photos, visits or
// treatment plan. From the card file it opens the found patient's card; the booking windows and
// the new reminder take the chosen patient.
class TFindForm : public QDialog {
    Q_OBJECT
public:
    enum Mode { CardMode = 0, DayMode = 1, WeekMode = 2, ReminderMode = 3 };
    struct Hit {
        QString name;
        int pid = 0;
        int uid = 0;
    };

    explicit TFindForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the window modally; in the choosing modes the patient chosen, nothing when closed.
    std::optional<Hit> Find(int mode);

    void Search();  // "Шукати"
    void Act();     // the action button on the selected row

    struct Ui {
        QLineEdit* text = nullptr;
        QComboBox* place = nullptr;
        QComboBox* doctor = nullptr;
        QPushButton* search = nullptr;
        QPushButton* action = nullptr;
        QPushButton* close = nullptr;
        QTableWidget* results = nullptr;
    } ui;

private:
    void Prepare(int mode);

    Context& m_ctx;
    int m_mode = CardMode;
    std::optional<Hit> m_hit;
    int m_searchedPlace = 0;
};

}  // namespace orvex
