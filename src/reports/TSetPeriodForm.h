#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

#include "reports/ReportPeriod.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace orvex {

class Context;

// "Вибір періоду звітності": the doctor and the period of a report of the main menu. The choices
// stay from one use to the next.
class TSetPeriodForm : public QDialog {
    Q_OBJECT
public:
    struct Result {
        bool confirmed = false;
        QDate start;
        QDate end;
        int doctorIndex = 0;  // position in the login list; 0: all doctors
        QString doctorText;
    };

    explicit TSetPeriodForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally. presetDay: the day field starts there; lockKind: only that kind.
    Result Choose(std::optional<QDate> presetDay = {}, std::optional<PeriodKind> presetKind = {},
                  bool lockKind = false);
    void Confirm();  // "Ok"

    struct Ui {
        QComboBox* doctor = nullptr;
        QComboBox* kind = nullptr;
        QGroupBox* periodBox = nullptr;  // "Вибір періоду"
        QSpinBox* year = nullptr;
        QComboBox* month = nullptr;
        QGroupBox* rangeBox = nullptr;  // "Вибір проміжку"
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QGroupBox* dayBox = nullptr;  // "Вибір дати"
        QDateEdit* day = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    void ApplyKind();
    void FromChanged();
    void ToChanged();

    Context& m_ctx;
    Result m_result;
    int m_lastUser = -100;  // whose login chose the doctor entry
};

}  // namespace orvex
