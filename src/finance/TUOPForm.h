#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

// "Зміна кількості УОП": asks how many conventional labour units a treatment counts for in a report
// code that is counted in such units. The treatment menu editor and the visit's report items take
// the number as the multiplier of the code.
class TUOPForm : public QDialog {
    Q_OBJECT
public:
    explicit TUOPForm(QWidget* parent = nullptr);

    // The codes counted in labour units: 40, 43, 46 and 51.
    static bool CountsLabourUnits(int code);
    // The multiplier of a report entry of `code`: for a code counted in labour units, the number the
    // user gives (nothing when cancelled); 1 for every other code, without asking.
    static std::optional<double> Ask(QWidget* parent, int code);

    // The field's text tidied as the user types: only digits and one comma, a point read as a comma.
    static QString FilterUnits(const QString& text);
    // The number a tidied text holds; nothing for a text that is not a number (a lone comma).
    static std::optional<double> ReadUnits(const QString& text);

    // Shows the dialog modally, the field holding "1"; the number on "Ok", nothing on "Відмінити".
    std::optional<double> Run();

    struct Ui {
        QLabel* caption = nullptr;
        QLineEdit* units = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    void UnitsEdited(const QString& text);
    void Confirm();

    std::optional<double> m_units;
};

}  // namespace orvex
