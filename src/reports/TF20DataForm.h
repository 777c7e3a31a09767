#pragma once

#include <QDialog>

#include "reports/Form20Settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace orvex {

class Context;

// "Форма № 20": keeps the title page, the staff table and two counts of the annual form 20, counts
// a year's activity and writes the workbook.
class TF20DataForm : public QDialog {
    Q_OBJECT
public:
    explicit TF20DataForm(Context& ctx, QWidget* parent = nullptr);

    void Load();      // the fields from the settings; "Зберегти" disabled
    bool Save();      // "Зберегти": every key in one write; false when it failed (shown)
    bool Generate();  // "Згенерувати звіт"; false when it stopped on an error (shown)
    void OpenBaseSettings();
    F20Data Fields() const;  // what the fields hold now

    struct Ui {
        QLineEdit* recipient = nullptr;
        QLineEdit* sender = nullptr;
        QSpinBox* year = nullptr;
        QComboBox* institutionType = nullptr;
        QComboBox* region = nullptr;
        QLineEdit* district = nullptr;
        QLineEdit* place = nullptr;
        QLineEdit* postalAddress = nullptr;
        QSpinBox* hoursWorked = nullptr;
        QSpinBox* xrayUnits = nullptr;
        QLineEdit* chairs = nullptr;
        QLineEdit* director = nullptr;
        QLineEdit* zaklad = nullptr;
        QToolButton* directorButton = nullptr;
        QToolButton* zakladButton = nullptr;
        QComboBox* doctor = nullptr;
        QTableWidget* staff = nullptr;  // 8 rows; column 0 the titles, 1–5 digits
        QPushButton* generateButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* exitButton = nullptr;
        QLabel* written = nullptr;  // where the last workbook was written
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Changed();
    void StaffChanged(QTableWidgetItem* item);
    void LoadBaseSettings(const F20Data& data);
    Context& m_ctx;
    bool m_loading = false;
};

}  // namespace orvex
