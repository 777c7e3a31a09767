#pragma once

#include <QDialog>

#include "core/Money.h"
#include "patients/JawChart.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class Context;
class MoneyEdit;

// "Зубна формула" for a treatment: the teeth it was given to, their count and the price. The
// patient's dental formula window is shown right under it while it is open.
class TFormulaForm : public QDialog {
    Q_OBJECT
public:
    struct Result {
        bool accepted = false;
        QString teeth;
        int count = 1;  // teeth named, 1 when none
        Money total;
    };

    explicit TFormulaForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally for a treatment text and its price for one tooth.
    Result Choose(const QString& treatment, Money unitPrice);

    void ClickTooth(bool lower, int x);  // a click on a jaw at x pixels from its left edge
    void Accept();                       // "Ok"

    struct Ui {
        QLabel* treatment = nullptr;
        JawPicture* upper = nullptr;
        JawPicture* lower = nullptr;
        JawLegend* legend = nullptr;
        QLineEdit* teeth = nullptr;
        QLabel* count = nullptr;
        QWidget* pricePanel = nullptr;  // shown only to users who see prices
        QLabel* unitPrice = nullptr;
        MoneyEdit* total = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TeethChanged();

    Context& m_ctx;
    JawPair m_jaws;
    Money m_unitPrice;
    Money m_total;
    int m_count = 1;
    Result m_result;
};

}  // namespace orvex
