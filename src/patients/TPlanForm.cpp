/*
 * Lists and edits the current patient's treatment plans in a window that stays on top. A RowSet on
 * the plan table, keyed by plid, feeds both the table view, through RowSetModel, and the editing
 * panel, through field bindings for date, type and text. Showing the window loads the plan types
 * into the type and filter combos and opens the list for the current patient; while it is visible,
 * a change of patient reopens the list. Each action that leaves a row first calls SavePlan, and a
 * failed save stops the action so the pending edit is kept.
 */
#include "patients/TPlanForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Context.h"
#include "widgets/DateField.h"
#include "core/Prompt.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "patients/Plans.h"
#include "patients/TFormulaDForm.h"

namespace orvex {

TPlanForm::TPlanForm(Context& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("План лікування"));
    resize(760, 520);
    m_plans = new RowSet(ctx.db, this);
    // Writes go to the plan table, with rows identified by plid.
    m_plans->SetUpdateTable(QStringLiteral("plan"), QStringLiteral("plid"));
    auto* model = new RowSetModel(*m_plans,
                                  {{QStringLiteral("dat"), QStringLiteral("Дата"), RowSetModel::Shown::Date},
                                   {QStringLiteral("typ"), QStringLiteral("Тип")},
                                   {QStringLiteral("ptext"), QStringLiteral("Лікування")}},
                                  this);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Показати:"), this));
    ui.filter = new QComboBox(this);
    ui.filter->setMinimumWidth(200);
    top->addWidget(ui.filter);
    top->addStretch(1);
    v->addLayout(top);

    ui.list = new QTableView(this);
    ui.list->setModel(model);
    model->Follow(ui.list->selectionModel());
    ui.list->verticalHeader()->hide();
    ui.list->verticalHeader()->setDefaultSectionSize(22);
    ui.list->horizontalHeader()->setStretchLastSection(true);
    ui.list->setColumnWidth(0, 90);
    ui.list->setColumnWidth(1, 140);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(ui.list, 1);

    ui.panel = new QWidget(this);
    auto* grid = new QGridLayout(ui.panel);
    grid->setContentsMargins(0, 0, 0, 0);
    ui.date = new DateField(ui.panel);
    ui.date->setMinimumWidth(120);
    ui.type = new QComboBox(ui.panel);
    ui.type->setEditable(true);
    ui.type->setInsertPolicy(QComboBox::NoInsert);
    ui.type->setMinimumWidth(200);
    ui.text = new QPlainTextEdit(ui.panel);
    ui.text->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.text->setMaximumHeight(110);
    grid->addWidget(new QLabel(QStringLiteral("Дата:"), ui.panel), 0, 0);
    grid->addWidget(ui.date, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Тип:"), ui.panel), 0, 2);
    grid->addWidget(ui.type, 0, 3, Qt::AlignLeft);
    grid->setColumnStretch(4, 1);
    grid->addWidget(new QLabel(QStringLiteral("План лікування:"), ui.panel), 1, 0, 1, 5);
    grid->addWidget(ui.text, 2, 0, 1, 5);
    v->addWidget(ui.panel);
    // The bindings tie the date, type and text widgets to the current row's fields. The type combo
    // stores its text, not an item index, so a type that is not in the list can still be written.
    new FieldBinding(*m_plans, QStringLiteral("dat"), ui.date, this);
    (new FieldBinding(*m_plans, QStringLiteral("typ"), ui.type, this))
        ->SetComboValue(FieldBinding::ComboValue::Text);
    new FieldBinding(*m_plans, QStringLiteral("ptext"), ui.text, this);

    auto* buttons = new QHBoxLayout;
    ui.addButton = new QPushButton(QStringLiteral("Додати план"), this);
    ui.deleteButton = new QPushButton(QStringLiteral("Видалити план"), this);
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Відмінити"), this);
    ui.closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    for (QPushButton* b : {ui.addButton, ui.deleteButton, ui.saveButton, ui.cancelButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ui.closeButton);
    v->addLayout(buttons);

    connect(ui.filter, &QComboBox::activated, this, &TPlanForm::FilterChosen);
    connect(ui.addButton, &QPushButton::clicked, this, &TPlanForm::AddPlan);
    connect(ui.deleteButton, &QPushButton::clicked, this, &TPlanForm::DeletePlan);
    connect(ui.saveButton, &QPushButton::clicked, this, &TPlanForm::SavePlan);
    connect(ui.cancelButton, &QPushButton::clicked, this, &TPlanForm::CancelPlan);
    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.text, &QWidget::customContextMenuRequested, this, &TPlanForm::ShowTextMenu);
    // Save and Cancel follow the row set's state and are enabled only while a row is in edit.
    connect(m_plans, &RowSet::stateChanged, this, &TPlanForm::UpdateEditButtons);
    connect(&ctx.patient, &CurrentPatient::changed, this, [this] {
        if (isVisible()) Refresh();
    });
    // The row set is not opened here, so Add, Delete and the panel stay disabled until the first
    // show opens it.
    UpdateEnabled();
    UpdateEditButtons();
}

void TPlanForm::LoadTypes() {
    QStringList types;
    // A failed type query leaves the list empty, but both combos are still rebuilt.
    Guarded([&] { types = PlanTypes(m_ctx.db); });
    // Blocking the type combo's signals keeps the clear and refill from reaching the bound field;
    // the text being typed is put back afterwards.
    const QSignalBlocker block(ui.type);
    const QString typed = ui.type->currentText();
    ui.type->clear();
    ui.type->addItems(types);
    ui.type->setEditText(typed);
    ui.filter->clear();
    ui.filter->addItem(QStringLiteral("Усі"));
    ui.filter->addItems(types);
    // Index 0 is "Усі", which FilterChosen treats as no filter; this matches the filter cleared in
    // showEvent.
    ui.filter->setCurrentIndex(0);
}

void TPlanForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    LoadTypes();
    // The filter is dropped because LoadTypes has just reset the combo to "Усі".
    Guarded([this] { m_plans->SetFilter({}); });
    Refresh();
}

void TPlanForm::Refresh() {
    // Without a current patient the previous list stays as it was.
    if (!m_ctx.patient.IsPresent()) return;
    if (m_plans->IsEditing() && !SavePlan()) return;  // the edit stays for the user to mend
    Guarded([this] {
        m_plans->Close();
        // The list is reopened with the statement for the current patient's pid.
        m_plans->SetSql(PlanListSql(m_ctx.patient.pid()));
        m_plans->Open();
    });
    UpdateEnabled();
}

void TPlanForm::FilterChosen(int index) {
    if (m_plans->IsEditing() && !SavePlan()) return;
    // Index 0 ("Усі") or -1 clears the filter; any other index filters by the type text at that
    // index.
    Guarded([&] { m_plans->SetFilter(index <= 0 ? QString() : PlanTypeFilter(ui.filter->itemText(index))); });
    UpdateEnabled();
}

void TPlanForm::AddPlan() {
    if (!m_ctx.patient.IsPresent() || !m_plans->IsOpen()) return;
    if (m_plans->IsEditing() && !SavePlan()) return;
    Guarded([this] {
        // A filtered list would hide the new row, which has no type yet.
        if (!m_plans->Filter().isEmpty()) {
            m_plans->SetFilter({});
            ui.filter->setCurrentIndex(0);
        }
        // Append starts a new row in insert state, and pid and today's date are filled in before
        // the user types.
        m_plans->Append();
        // The patient is fixed now: the card file's list may move while the plan is typed.
        m_plans->SetValue(QStringLiteral("pid"), m_ctx.patient.pid());
        m_plans->SetDate(QStringLiteral("dat"), QDate::currentDate());
    });
    // The panel is enabled even for the first row of an empty list, and focus goes to the plan
    // text.
    ui.panel->setEnabled(true);
    ui.text->setFocus();
}

bool TPlanForm::SavePlan() {
    if (!m_plans->IsEditing()) return true;
    // A failed post returns false with the row still in edit, so callers stop and the user's text
    // is kept.
    if (!Guarded([this] { m_plans->Post(); })) return false;
    // After a successful post the list has at least that row, so Delete and the panel become
    // available.
    ui.deleteButton->setEnabled(true);
    ui.panel->setEnabled(true);
    return true;
}

void TPlanForm::CancelPlan() {
    if (m_plans->IsEditing()) m_plans->Cancel();
    // Cancelling an unsaved new row in an empty list leaves nothing to edit, so the panel is
    // disabled.
    ui.panel->setEnabled(m_plans->IsOpen() && !m_plans->IsEmpty());
}

void TPlanForm::DeletePlan() {
    if (!m_plans->HasCurrent()) return;
    if (m_plans->state() == RowSet::State::Insert) {  // not written yet: nothing to ask about
        // The unwritten row is cancelled instead of deleted, without a question.
        m_plans->Cancel();
        UpdateEnabled();
        return;
    }
    // The question names the plan's date; answering no leaves the row untouched.
    if (!AskYesNoWarning(PlanDeleteQuestion(m_plans->Date(QStringLiteral("dat"))))) return;
    Guarded([this] {
        // A pending edit of the row is dropped before the row is deleted.
        if (m_plans->IsEditing()) m_plans->Cancel();
        m_plans->Delete();
    });
    UpdateEnabled();
}

void TPlanForm::InsertAtCaret(const QString& text) {
    bool editing = false;
    // Editing needs a current row. A row already in edit is used as it is; otherwise Edit is
    // tried, and if it fails nothing is inserted.
    Guarded([&] { editing = m_plans->HasCurrent() && (m_plans->IsEditing() || m_plans->Edit()); });
    if (!editing) return;
    ui.text->textCursor().insertText(text);
    ui.text->setFocus();
}

void TPlanForm::UpdateEnabled() {
    const bool any = m_plans->IsOpen() && !m_plans->IsEmpty();
    ui.deleteButton->setEnabled(any);
    // The panel also stays enabled while a new row is in edit in an otherwise empty list.
    ui.panel->setEnabled(any || m_plans->IsEditing());
    // Adding needs only an open list, even an empty one.
    ui.addButton->setEnabled(m_plans->IsOpen());
}

void TPlanForm::UpdateEditButtons() {
    ui.saveButton->setEnabled(m_plans->IsEditing());
    ui.cancelButton->setEnabled(m_plans->IsEditing());
}

void TPlanForm::ShowTextMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Вставити зубну формулу"), this, [this] {
        // The row goes into edit and the chosen teeth go in at the caret.
        InsertToothFormula(m_ctx, ui.text, [this](const QString& text) {
            // The callback returns whether the text reached the ptext field, so a missing row or a
            // failed edit reports failure to InsertToothFormula.
            bool written = false;
            Guarded([&] {
                if (!m_plans->HasCurrent()) return;
                if (!m_plans->IsEditing()) m_plans->Edit();
                m_plans->SetValue(QStringLiteral("ptext"), text);
                written = true;
            });
            if (written) ui.text->setFocus();
            return written;
        });
    });
    QAction* copy = menu.addAction(QStringLiteral("Копіювати"), ui.text, &QPlainTextEdit::copy);
    // Copy is offered only when text is selected.
    copy->setEnabled(ui.text->textCursor().hasSelection());
    menu.addAction(QStringLiteral("Вставити"), ui.text, &QPlainTextEdit::paste);
    // The request position is in the edit's coordinates and is mapped to the screen for the menu.
    menu.exec(ui.text->mapToGlobal(at));
}

void TPlanForm::closeEvent(QCloseEvent* event) {
    if (!SavePlan()) {  // what cannot be saved is not thrown away
        event->ignore();
        return;
    }
    // The row set is closed, so the next show reopens it for whoever is then the current patient.
    m_plans->Close();
    UpdateEnabled();
    QWidget::closeEvent(event);
}

}  // namespace orvex
