/*
 * Shows the current patient's account in a tool window that stays on top: four bold totals, the
 * balance coloured by AccountTotals::Colour, and a table of payments. Refresh reads the cost and
 * the payment list through the Account functions and keeps the rows and totals in m_payments and
 * m_totals. Pay, DeletePayment and PrintPayments then use these, so they act on what was last
 * read. The form refreshes each time it is shown and on each change of patient while visible, and
 * closes itself when no patient is present.
 */
#include "finance/TAccountForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Fmt.h"
#include "core/Prompt.h"
#include "core/ServerLink.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "finance/TPayForm.h"
#include "reports/ReportPreview.h"
#include "reports/ReportSet.h"

namespace orvex {
namespace {

QLabel* Amount(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(150);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

Money MoneyAt(const Rows& rows, int row, const char* column) {
    const QVariant v = rows.Value(row, QString::fromLatin1(column));
    return v.isNull() ? Money{} : Money::fromDouble(v.toDouble());
}

// A NULL pdat gives an invalid date, which the table shows as empty text.
QDate DayAt(const Rows& rows, int row) {
    const QVariant v = rows.Value(row, QStringLiteral("pdat"));
    return v.isNull() ? QDate() : DateOfNumber(v.toDouble());
}

}  // namespace

TAccountForm::TAccountForm(Context& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Фінансові дані"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(520, 440);
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ui.cost = Amount(this);
    ui.paid = Amount(this);
    ui.discount = Amount(this);
    ui.balance = Amount(this);
    const char* captions[] = {"Поточна вартість курсу лікування :", "Сплачено усього :", "Надано знижки :",
                              "Необхідна доплата :"};
    QLabel* values[] = {ui.cost, ui.paid, ui.discount, ui.balance};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        grid->addWidget(values[i], i, 1);
    }
    grid->setColumnStretch(0, 1);
    v->addLayout(grid);

    // Three columns (date, amount, discount), read-only, with single whole-row selection, so
    // currentRow names at most one payment.
    ui.payments = new QTableWidget(0, 3, this);
    ui.payments->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Сума"), QStringLiteral("Знижка")});
    ui.payments->verticalHeader()->hide();
    ui.payments->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui.payments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.payments->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.payments->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.payments->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.payments, &QWidget::customContextMenuRequested, this, &TAccountForm::ShowPaymentsMenu);
    v->addWidget(ui.payments, 1);

    auto* buttons = new QHBoxLayout;
    ui.payButton = new QPushButton(QStringLiteral("Внести плату"), this);
    ui.printButton = new QPushButton(QStringLiteral("Друк платежів"), this);
    ui.closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    connect(ui.payButton, &QPushButton::clicked, this, &TAccountForm::Pay);
    connect(ui.printButton, &QPushButton::clicked, this, &TAccountForm::PrintPayments);
    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(ui.payButton);
    buttons->addWidget(ui.printButton);
    buttons->addStretch(1);
    buttons->addWidget(ui.closeButton);
    v->addLayout(buttons);

    // While hidden, the form ignores patient changes; showEvent reads the account again when it
    // reappears.
    connect(&ctx.patient, &CurrentPatient::changed, this, [this] {
        if (isVisible()) Guarded([this] { Refresh(); });
    });
}

void TAccountForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([this] { Refresh(); });
}

void TAccountForm::Refresh() {
    // Without a patient, the form closes rather than keep showing the previous patient's figures.
    if (!m_ctx.patient.IsPresent()) {
        close();
        return;
    }
    const int pid = m_ctx.patient.pid();
    setWindowTitle(QStringLiteral("Фінансові дані: ") + m_ctx.patient.Text(QStringLiteral("pname")));
    const Money cost = AccountCost(m_ctx.db, pid);
    m_payments = PaymentList(m_ctx.db, pid);
    m_totals = SumPayments(m_payments, cost);

    ui.cost->setText(MoneyTextUah(m_totals.cost));
    ui.paid->setText(MoneyTextUah(m_totals.paid));
    ui.discount->setText(MoneyTextUah(m_totals.discount));
    ui.balance->setText(MoneyTextUah(m_totals.Balance()));
    const char* colour = m_totals.Colour() == BalanceColour::Red     ? "#c00000"
                         : m_totals.Colour() == BalanceColour::Green ? "#008000"
                                                                      : "#000000";
    ui.balance->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(QString::fromLatin1(colour)));

    // Rows arrive newest first, so row 0, selected at the end, is the latest payment.
    ui.payments->setRowCount(m_payments.Count());
    for (int r = 0; r < m_payments.Count(); ++r) {
        const QString texts[] = {DayAt(m_payments, r).toString(QStringLiteral("dd.MM.yyyy")),
                                 MoneyTextUah(MoneyAt(m_payments, r, "pcnt")),
                                 MoneyTextUah(MoneyAt(m_payments, r, "znyzhka"))};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            ui.payments->setItem(r, c, item);
        }
    }
    if (m_payments.Count() > 0) ui.payments->selectRow(0);
}

void TAccountForm::Pay() {
    if (RefuseWhileLinkDown(m_ctx)) return;
    // Nothing happens without a patient, without the pvis right, or when no payment dialog exists.
    if (!m_ctx.patient.IsPresent() || !m_ctx.user.rights.pvis || !m_ctx.windows.pay) return;
    // The dialog gets the balance shown on screen, from the last Refresh; the account is read
    // again only when TakePayment reports that a payment was written.
    if (m_ctx.windows.pay->TakePayment(m_totals.Balance())) Guarded([this] { Refresh(); });
}

void TAccountForm::DeletePayment() {
    const int row = ui.payments->currentRow();
    // The row must lie within the list read by the last Refresh, because the payid comes from
    // m_payments, not from the table.
    if (!m_ctx.user.rights.vedit || row < 0 || row >= m_payments.Count()) return;
    if (RefuseWhileLinkDown(m_ctx)) return;
    if (!AskYesNo(DeletePaymentQuestion(MoneyAt(m_payments, row, "pcnt"), DayAt(m_payments, row)))) return;
    Guarded([&] {
        // The payid is read before Refresh replaces m_payments with the new list.
        orvex::DeletePayment(m_ctx.db, m_payments.Value(row, QStringLiteral("payid")).toLongLong());
        Refresh();
    });
}

void TAccountForm::PrintPayments() {
    if (!m_ctx.patient.IsPresent()) return;
    // Prints the list from the last Refresh, with the patient's name and today's date, through
    // PreviewReport.
    PreviewReport(m_ctx, [&](ReportSet& reports) {
        reports.PrintPayList(m_payments, m_ctx.patient.Text(QStringLiteral("pname")), QDate::currentDate());
    });
}

void TAccountForm::ShowPaymentsMenu(const QPoint& at) {
    QMenu menu(this);
    // The action always appears but is disabled when there are no payments or no vedit right;
    // DeletePayment checks the right and the row again.
    menu.addAction(QStringLiteral("Видалити платіж"), this, &TAccountForm::DeletePayment)
        ->setEnabled(m_payments.Count() > 0 && m_ctx.user.rights.vedit);
    // For a table, customContextMenuRequested gives the position in viewport coordinates, so the
    // menu is placed by mapping from the viewport.
    menu.exec(ui.payments->viewport()->mapToGlobal(at));
}

}  // namespace orvex
