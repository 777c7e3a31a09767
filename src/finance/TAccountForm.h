#pragma once

#include <QWidget>

#include "core/db/Rows.h"
#include "finance/Account.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvex {

class Context;

// "Фінансові дані": the current patient's account — cost, paid, discount and what is owed — with
// the payments; stays above the other windows and follows the current patient.
class TAccountForm : public QWidget {
    Q_OBJECT
public:
    explicit TAccountForm(Context& ctx, QWidget* parent = nullptr);

    void Refresh();        // reads the account of the current patient again
    void Pay();            // "Внести плату"
    void DeletePayment();  // "Видалити платіж": the chosen payment, with the history right
    void PrintPayments();  // "Друк платежів"

    const AccountTotals& totals() const { return m_totals; }
    const Rows& payments() const { return m_payments; }

    struct Ui {
        QLabel* cost = nullptr;
        QLabel* paid = nullptr;
        QLabel* discount = nullptr;
        QLabel* balance = nullptr;
        QTableWidget* payments = nullptr;
        QPushButton* payButton = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* closeButton = nullptr;
    } ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPaymentsMenu(const QPoint& at);

    Context& m_ctx;
    AccountTotals m_totals;
    Rows m_payments;
};

}  // namespace orvex
