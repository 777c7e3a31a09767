/*
 * Lets a user add and remove a visit's report items by hand. The left table lists report codes
 * read from the database. The right view shows the caller's RowSet through a RowSetModel.
 * EditItems binds that RowSet and the visit id, loads the codes, runs the dialog modally and
 * empties the code table afterwards. AddItem and DeleteItem write to the database, then
 * ReopenItems re-runs the visit's item query on the same RowSet, so both the view and the caller
 * see the change. The RowSet belongs to the caller; the form keeps only a pointer to it.
 */
#include "reports/TZvitEditForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/Prompt.h"
#include "core/db/Database.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "finance/TUOPForm.h"
#include "patients/Visits.h"
#include "reports/ReportItems.h"

namespace orvex {

TZvitEditForm::TZvitEditForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Редактор звітності"));
    resize(980, 520);
    auto* v = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    ui.codes = new QTableWidget(0, 2, this);
    ui.codes->setHorizontalHeaderLabels({QStringLiteral("Назва звіту"), QStringLiteral("Форма звіту")});
    ui.codes->verticalHeader()->hide();
    ui.codes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui.codes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui.codes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.codes->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.codes->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.codes->setWordWrap(false);
    ui.codes->verticalHeader()->setDefaultSectionSize(22);
    lists->addWidget(ui.codes, 1);  // both lists share the width equally around the add button

    ui.addButton = new QPushButton(QStringLiteral(">>"), this);
    ui.addButton->setToolTip(QStringLiteral("Додати вибраний пункт до звітної інформації відвідування"));
    ui.addButton->setFixedWidth(44);
    lists->addWidget(ui.addButton, 0, Qt::AlignVCenter);

    auto* right = new QVBoxLayout;
    ui.items = new QTableView(this);
    ui.items->verticalHeader()->hide();
    ui.items->horizontalHeader()->setStretchLastSection(true);
    ui.items->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.items->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right->addWidget(ui.items, 1);
    ui.deleteButton = new QPushButton(QStringLiteral("Видалити"), this);
    right->addWidget(ui.deleteButton);
    lists->addLayout(right, 1);
    v->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    ui.exitButton = new QPushButton(QStringLiteral("Вихід"), this);
    bottom->addStretch(1);
    bottom->addWidget(ui.exitButton);
    v->addLayout(bottom);

    connect(ui.addButton, &QPushButton::clicked, this, &TZvitEditForm::AddItem);
    // The row and column arguments of the double-click are dropped. AddItem uses the current row,
    // which the double-click has just set.
    connect(ui.codes, &QTableWidget::cellDoubleClicked, this, &TZvitEditForm::AddItem);
    connect(ui.deleteButton, &QPushButton::clicked, this, &TZvitEditForm::DeleteItem);
    connect(ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // By default it asks through a modal TUOPForm. Tests can assign their own function.
    askLabourUnits = [this] { return TUOPForm(this).Run(); };
}

void TZvitEditForm::LoadCodes() {
    const Rows codes = ReportCodes(m_ctx.db);
    ui.codes->setRowCount(codes.Count());
    for (int r = 0; r < codes.Count(); ++r) {
        auto* name = new QTableWidgetItem(codes.Value(r, QStringLiteral("name")).toString());
        // The code id is kept in the name cell's UserRole, where AddItem reads it back.
        name->setData(Qt::UserRole, codes.Value(r, QStringLiteral("id")));
        name->setToolTip(name->text());
        ui.codes->setItem(r, 0, name);
        ui.codes->setItem(r, 1, new QTableWidgetItem(codes.Value(r, QStringLiteral("forma")).toString()));
    }
    // The first code is preselected, so ">>" works without a click.
    if (codes.Count() > 0) ui.codes->selectRow(0);
}

void TZvitEditForm::EditItems(RowSet& items, int vid) {
    m_items = &items;
    m_vid = vid;
    // Each call builds a new model for the RowSet passed in, replacing the previous one.
    delete m_model;
    m_model = new RowSetModel(items,
                              {{QStringLiteral("cnt"), QStringLiteral("К-ть")},
                               {QStringLiteral("name"), QStringLiteral("Назва пункту звіту")}},
                              this);
    ui.items->setModel(m_model);
    m_model->Follow(ui.items->selectionModel());
    ui.items->setColumnWidth(0, 60);
    // If loading the codes fails, the dialog is not shown.
    if (!Guarded([this] { LoadCodes(); })) return;
    exec();
    ui.codes->setRowCount(0);  // the code list is read afresh on every showing
}

void TZvitEditForm::ReopenItems() {
    // The query is reset for this visit before reopening, so the RowSet lists this visit's items.
    m_items->SetSql(ReportItemsSql(m_vid));
    m_items->Close();
    m_items->Open();
}

void TZvitEditForm::AddItem() {
    // Adding needs a bound item list, a visit id above 0 and the vedit right.
    if (!m_items || m_vid <= 0 || !m_ctx.user.rights.vedit) return;
    const int row = ui.codes->currentRow();
    if (row < 0) return;
    const int code = ui.codes->item(row, 0)->data(Qt::UserRole).toInt();
    Guarded([&] {
        double amount = 1;
        // Codes that count labour units ask for the amount, and cancelling writes nothing. Every
        // other code is added with an amount of 1.
        if (CountsLabourUnits(code)) {
            const std::optional<double> typed = askLabourUnits();
            if (!typed) return;
            amount = *typed;
        }
        AddReportItemByHand(m_ctx.db, m_vid, code, amount);
        ReopenItems();
    });
}

void TZvitEditForm::DeleteItem() {
    if (!m_items || !m_items->HasCurrent() || !m_ctx.user.rights.vedit) return;
    Guarded([&] {
        // Deletes by the zid of the current item row.
        DeleteReportItem(m_ctx.db, m_items->Int(QStringLiteral("zid")));
        ReopenItems();
    });
}

}  // namespace orvex
