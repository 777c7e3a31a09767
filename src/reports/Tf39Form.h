#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace orvex {

class Context;

// "Звіт: форма 039": counts a doctor's (or every doctor's) work of a month, a half year or a year
// into the form 039 workbook and opens it in the spreadsheet program.
class Tf39Form : public QDialog {
    Q_OBJECT
public:
    explicit Tf39Form(Context& ctx, QWidget* parent = nullptr);

    // "Експорт в Excel"; false when it stopped on an error (shown).
    bool Export();

    struct Ui {
        QSpinBox* year = nullptr;
        QComboBox* kind = nullptr;  // "Місяць", "Пів року", "Рік"
        QComboBox* month = nullptr;
        QComboBox* half = nullptr;
        QLineEdit* director = nullptr;
        QComboBox* doctor = nullptr;  // position in the login list; 0 is "Усі лікарі"
        QPushButton* exportButton = nullptr;
        QPushButton* exitButton = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* written = nullptr;  // where the last workbook was written
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPeriodChoice();
    void SetProgress(int percent);
    int ChosenDoctorPosition() const;
    Context& m_ctx;
};

}  // namespace orvex
