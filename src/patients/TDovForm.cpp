/*
 * A modal editor for one reference book, firms or colleagues, whose rows sit in a RowSet that
 * writes to table dov. The rows are shown in a one-column list through a RowSetModel and edited
 * through line and text fields bound to the same RowSet's columns. Open picks the book by setting
 * the SQL and the name's caption, then runs the dialog. The buttons append, delete, post or cancel
 * the current row, and UpdateButtons keeps them in step with the RowSet's signals. The name field
 * is shown red while a new row waits for its name, and done posts or drops any pending edit before
 * closing the rows.
 */
#include "patients/TDovForm.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/Prompt.h"
#include "widgets/FieldBinding.h"
#include "core/db/RowSet.h"
#include "core/db/RowSetModel.h"
#include "patients/ReferenceBook.h"

namespace orvex {

TDovForm::TDovForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setModal(true);
    resize(820, 520);
    m_rows = new RowSet(ctx.db, this);
    // Writes go to table dov, with zid as the column that tells rows apart; a row whose zid is
    // null has not been stored yet.
    m_rows->SetUpdateTable(QStringLiteral("dov"), QStringLiteral("zid"));
    m_model = new RowSetModel(*m_rows, {{QStringLiteral("name"), QStringLiteral("Назва")}}, this);

    auto* h = new QHBoxLayout(this);
    ui.list = new QTableView(this);
    ui.list->setModel(m_model);
    // The model is given this view's selection model; every new model set on the view needs the
    // same call, as Open does.
    m_model->Follow(ui.list->selectionModel());
    ui.list->verticalHeader()->hide();
    ui.list->verticalHeader()->setDefaultSectionSize(22);
    ui.list->horizontalHeader()->setStretchLastSection(true);
    ui.list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.list->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.list->setMinimumWidth(260);
    h->addWidget(ui.list, 2);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    // Builds a line edit bound to one column and adds it under its caption; labelOut receives the
    // caption so that Open can later change its text, which is done only for the name.
    auto line = [&](const char* column, const QString& label, QLabel** labelOut = nullptr) {
        auto* field = new QLineEdit(this);
        new FieldBinding(*m_rows, QString::fromLatin1(column), field, this);
        auto* caption = new QLabel(label, this);
        form->addRow(caption, field);
        if (labelOut) *labelOut = caption;
        return field;
    };
    ui.name = line("name", QStringLiteral("Назва"), &ui.nameLabel);
    // Watching the name field lets eventFilter clear the red mark when focus leaves it.
    ui.name->installEventFilter(this);
    ui.teldom = line("teldom", QStringLiteral("Телефон"));
    ui.telmob = line("telmob", QStringLiteral("Телефон мобільний"));
    ui.fax = line("fax", QStringLiteral("Факс"));
    ui.adress = line("adress", QStringLiteral("Адреса"));
    ui.email = line("email", QStringLiteral("e-mail"));
    ui.web = line("web", QStringLiteral("web-сайт"));
    ui.info = new QPlainTextEdit(this);
    new FieldBinding(*m_rows, QStringLiteral("info"), ui.info, this);
    form->addRow(new QLabel(QStringLiteral("Додаткова інформація"), this));
    form->addRow(ui.info);
    right->addLayout(form, 1);

    auto* buttons = new QHBoxLayout;
    ui.addButton = new QPushButton(QStringLiteral("Додати запис"), this);
    ui.deleteButton = new QPushButton(QStringLiteral("Видалити запис"), this);
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Відмінити"), this);
    ui.exitButton = new QPushButton(QStringLiteral("Вихід"), this);
    for (QPushButton* b : {ui.addButton, ui.deleteButton, ui.saveButton, ui.cancelButton, ui.exitButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    h->addLayout(right, 3);

    connect(ui.addButton, &QPushButton::clicked, this, &TDovForm::AddEntry);
    connect(ui.deleteButton, &QPushButton::clicked, this, &TDovForm::DeleteEntry);
    connect(ui.saveButton, &QPushButton::clicked, this, &TDovForm::SaveEntry);
    connect(ui.cancelButton, &QPushButton::clicked, this, &TDovForm::CancelEntry);
    connect(ui.exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // These three signals cover edits starting or ending, the current row moving and the rows
    // being reread; the call below sets the buttons for the still closed RowSet.
    connect(m_rows, &RowSet::stateChanged, this, &TDovForm::UpdateButtons);
    connect(m_rows, &RowSet::currentChanged, this, &TDovForm::UpdateButtons);
    connect(m_rows, &RowSet::reset, this, &TDovForm::UpdateButtons);
    UpdateButtons();
}

// The book is remembered so that AddEntry can put it into the new row's firma column.
void TDovForm::Open(bool firms) {
    m_firms = firms;
    const QString word = firms ? QStringLiteral("Фірми") : QStringLiteral("Колеги");
    const QString label = firms ? QStringLiteral("Назва") : QStringLiteral("П.І.Б.");
    setWindowTitle(QStringLiteral("Довідник: %1").arg(word));
    ui.nameLabel->setText(label);
    // The list's heading is the name's label.
    RowSetModel* old = m_model;
    // setModel gives the view a new selection model without deleting the old one, so the old one
    // is kept here and deleted only after the view has switched, together with the old model.
    QItemSelectionModel* oldSelection = ui.list->selectionModel();
    m_model = new RowSetModel(*m_rows, {{QStringLiteral("name"), label}}, this);
    ui.list->setModel(m_model);
    m_model->Follow(ui.list->selectionModel());
    delete oldSelection;
    delete old;
    MarkName(false);
    // When the query cannot be opened, the dialog is not shown at all.
    if (!Guarded([&] {
            // The same RowSet serves both books, so it is closed before its SQL is replaced.
            m_rows->Close();
            m_rows->SetSql(ReferenceListSql(firms));
            m_rows->Open();
        }))
        return;
    exec();
}

void TDovForm::AddEntry() {
    if (!m_rows->IsOpen()) return;
    // A pending edit is posted first; if that fails, no row is added and the unsaved edit stays on
    // screen.
    if (m_rows->IsEditing() && !SaveEntry()) return;
    Guarded([this] {
        m_rows->Append();
        // firma is 1 in the book of firms and 0 in that of colleagues, so the new row belongs to
        // the book being shown.
        m_rows->SetValue(QStringLiteral("firma"), m_firms ? 1 : 0);
    });
    MarkName(true);
    ui.name->setFocus();
}

void TDovForm::DeleteEntry() {
    // A row with a null zid has never been stored, so there is nothing to delete.
    if (!m_rows->HasCurrent() || m_rows->IsNull(QStringLiteral("zid"))) return;
    if (!AskYesNo("Видалити \"" + m_rows->Text(QStringLiteral("name")) + "\" ?")) return;
    Guarded([this] {
        if (m_rows->IsEditing()) m_rows->Cancel();
        m_rows->Delete();
    });
}

bool TDovForm::SaveEntry() {
    // With nothing being edited there is nothing to write, which counts as success for AddEntry
    // and done.
    if (!m_rows->IsEditing()) return true;
    const bool saved = Guarded([this] { m_rows->Post(); });
    if (saved) MarkName(false);
    return saved;
}

void TDovForm::CancelEntry() {
    if (m_rows->IsEditing()) m_rows->Cancel();
    MarkName(false);
}

void TDovForm::UpdateButtons() {
    const bool editing = m_rows->IsEditing();
    ui.saveButton->setEnabled(editing);
    ui.cancelButton->setEnabled(editing);
    // The same test as in DeleteEntry, so the button is enabled only when a delete would go ahead.
    ui.deleteButton->setEnabled(m_rows->HasCurrent() && !m_rows->IsNull(QStringLiteral("zid")));
    ui.addButton->setEnabled(m_rows->IsOpen());
}

void TDovForm::MarkName(bool marked) {
    ui.name->setStyleSheet(marked ? QStringLiteral("QLineEdit { background: #ff6060; }") : QString());
}

bool TDovForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.name && event->type() == QEvent::FocusOut) MarkName(false);
    return QDialog::eventFilter(watched, event);
}

void TDovForm::done(int result) {
    // A new entry without a name is dropped; anything else being edited is kept.
    if (m_rows->IsEditing()) {
        // Whitespace counts as empty: a name of "  " trims to "", and the row is cancelled.
        if (m_rows->Text(QStringLiteral("name")).trimmed().isEmpty())
            m_rows->Cancel();
        else if (!SaveEntry())
            return;  // the window stays open with what could not be saved
    }
    // The rows are closed on every way out; Open reopens them.
    m_rows->Close();
    QDialog::done(result);
}

}  // namespace orvex
