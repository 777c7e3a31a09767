#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

#include "reports/HistoryPrint.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace orvex {

class Context;

// "Друк історії хвороби": which visits of the patient's history to print, and whether the sheet
// already carries the earlier ones ("ДОДРУКУВАТИ").
class THistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit THistoryForm(Context& ctx, QWidget* parent = nullptr);

    // The card file's visit list as it stands: none open, no visits, or the current visit's day and
    // whether it is the first. Shows the window modally.
    struct VisitState {
        bool listOpen = false;
        int count = 0;
        QDate currentDay;
        bool currentIsFirst = false;
    };
    void PrintFor(int pid, const VisitState& visits);
    void Prepare(const VisitState& visits);
    void Preview();  // "Переглянути"
    HistoryOptions Options() const;

    struct Ui {
        QComboBox* choice = nullptr;
        QDateEdit* day = nullptr;
        QCheckBox* addOn = nullptr;
        QPushButton* previewButton = nullptr;
        QPushButton* exitButton = nullptr;
    } ui;

private:
    void ChoiceChanged();

    Context& m_ctx;
    int m_pid = 0;
};

}  // namespace orvex
