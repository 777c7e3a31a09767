#pragma once

#include <QLineEdit>

#include "core/Money.h"

namespace orvex {

// A money field: every change the user makes is tidied by NormaliseMoneyText, so the field always
// shows exactly the amount it holds ("12,50"). Entering the field selects the whole amount; typing
// over the whole (selected) text, or into an emptied field, starts from "0,00", so 450 typed there
// is 450,00 and a comma moves on to the kopecks.
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    Money Amount() const { return m_amount; }
    void SetAmount(Money amount);  // shows it, as a load does: no amountEdited
    void Clear();                  // nothing shown: no row to show

Q_SIGNALS:
    void amountEdited(orvex::Money amount);  // the user changed the amount

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Edited(const QString& text);

    Money m_amount;
    bool m_blank = true;  // cleared for want of a row, not emptied by the user
};

}  // namespace orvex
