#pragma once

#include <QDialog>

#include "core/Money.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace orvex {

class Context;
class MoneyEdit;

// "Внесення оплати": takes a payment of the current patient, with a discount; the balance the
// account shows is proposed as the amount.
class TPayForm : public QDialog {
    Q_OBJECT
public:
    explicit TPayForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the dialog modally for the balance; true when a payment was written.
    bool TakePayment(Money balance);
    void Accept();  // "Прийняти"

    struct Ui {
        QLabel* cost = nullptr;  // beside "Вартість послуг:"
        MoneyEdit* paid = nullptr;
        MoneyEdit* discount = nullptr;
        QDateEdit* day = nullptr;
        QPushButton* acceptButton = nullptr;
        QPushButton* cancelButton = nullptr;
    } ui;

private:
    void DiscountEdited();

    Context& m_ctx;
    Money m_balance;
};

}  // namespace orvex
