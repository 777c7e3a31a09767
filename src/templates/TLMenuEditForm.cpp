/*
 * Edits the treatment menu through TemplateEditor. A leaf's payload is parsed into a
 * TreatmentTemplate, changed by one handler and written back through Store. Current() is the
 * working copy of the current node and never has an empty entry list: a lone "0" stands for no
 * report entry. The f39 catalogue is read on the first Edit and fills two combo boxes whose
 * indices match the catalogue's, with index 0 as the none entry. m_showing keeps the handlers from
 * storing what ShowPayload only displays.
 */
#include "templates/TLMenuEditForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/Context.h"
#include "core/Prompt.h"
#include "core/db/Database.h"
#include "finance/MoneyEdit.h"
#include "finance/TUOPForm.h"

namespace orvex {

TLMenuEditForm::TLMenuEditForm(Context& ctx, QWidget* parent) : TemplateEditor(ctx, parent) {
    setWindowTitle(QStringLiteral("Редактор меню лікування"));
    SetFileName(QStringLiteral("Lik.mns"));
    resize(960, 600);
    auto* area = new QWidget(this);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(QStringLiteral("Опис лікування:"), area));
    ui.description = new QPlainTextEdit(area);
    ui.description->setFixedHeight(70);
    ui.description->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ui.description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(ui.description);
    auto* priceRow = new QHBoxLayout;
    ui.priceLabel = new QLabel(QStringLiteral("Ціна:"), area);
    ui.price = new MoneyEdit(area);
    ui.price->setFixedWidth(120);
    ui.priceUnit = new QLabel(QStringLiteral("грн."), area);
    priceRow->addWidget(ui.priceLabel);
    priceRow->addWidget(ui.price);
    priceRow->addWidget(ui.priceUnit);
    priceRow->addStretch(1);
    v->addLayout(priceRow);

    auto* selectors = new QGridLayout;
    selectors->addWidget(new QLabel(QStringLiteral("Пункт звіту:"), area), 0, 0);
    ui.items = new QComboBox(area);
    ui.items->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui.items->setMinimumContentsLength(20);
    selectors->addWidget(ui.items, 0, 1);
    selectors->addWidget(new QLabel(QStringLiteral("Поле звіту:"), area), 1, 0);
    ui.fields = new QComboBox(area);
    selectors->addWidget(ui.fields, 1, 1);
    selectors->setColumnStretch(1, 1);
    v->addLayout(selectors);

    ui.entries = new QTableWidget(0, 3, area);
    ui.entries->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Назва пункту звіту"), QStringLiteral("Поле(я) звіту(ів)")});
    ui.entries->verticalHeader()->hide();
    ui.entries->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.entries->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.entries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.entries->setColumnWidth(0, 36);
    ui.entries->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui.entries->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    v->addWidget(ui.entries, 1);
    auto* entryButtons = new QHBoxLayout;
    ui.addEntryButton = new QPushButton(QStringLiteral("Додати"), area);
    ui.replaceEntryButton = new QPushButton(QStringLiteral("Замінити"), area);
    ui.removeEntryButton = new QPushButton(QStringLiteral("Видалити"), area);
    for (QPushButton* b : {ui.addEntryButton, ui.replaceEntryButton, ui.removeEntryButton}) {
        b->setAutoDefault(false);
        entryButtons->addWidget(b);
    }
    entryButtons->addStretch(1);
    v->addLayout(entryButtons);
    SetPayloadArea(area);

    connect(ui.description, &QPlainTextEdit::textChanged, this, &TLMenuEditForm::DescriptionEdited);
    connect(ui.price, &MoneyEdit::amountEdited, this, &TLMenuEditForm::PriceEdited);
    // Activating either combo moves both to the same catalogue index, keeping name and form
    // paired.
    connect(ui.items, &QComboBox::activated, this, &TLMenuEditForm::ChooseCode);
    connect(ui.fields, &QComboBox::activated, this, &TLMenuEditForm::ChooseCode);
    // Clicking a grid row points the selectors at that entry's code; a code the catalogue lacks
    // gives -1 and clears them.
    connect(ui.entries, &QTableWidget::cellClicked, this, [this](int row) {
        const QStringList entries = Current().entries;
        if (row >= 0 && row < entries.size()) ChooseCode(m_catalogue.IndexOf(SplitReportEntry(entries[row]).code));
    });
    connect(ui.addEntryButton, &QPushButton::clicked, this, &TLMenuEditForm::AddEntry);
    connect(ui.replaceEntryButton, &QPushButton::clicked, this, &TLMenuEditForm::ReplaceEntry);
    connect(ui.removeEntryButton, &QPushButton::clicked, this, &TLMenuEditForm::RemoveEntry);
}

bool TLMenuEditForm::Edit() {
    // A completed read always holds at least the none entry, so only a read that did not complete
    // is tried again at the next Edit.
    if (m_catalogue.codes.isEmpty() && m_ctx.db.IsOpen()) {
        Guarded([this] { m_catalogue = ReadReportCatalogue(m_ctx.db); });
        ui.items->clear();
        ui.fields->clear();
        for (int k = 0; k < m_catalogue.codes.size(); ++k) {
            ui.items->addItem(m_catalogue.names[k]);
            ui.items->setItemData(k, m_catalogue.names[k], Qt::ToolTipRole);
            ui.fields->addItem(m_catalogue.forms[k]);
        }
    }
    // Without pvis the price is neither shown nor, in PriceEdited, stored.
    const bool pvis = m_ctx.user.rights.pvis;
    for (QWidget* w : {static_cast<QWidget*>(ui.priceLabel), static_cast<QWidget*>(ui.price),
                       static_cast<QWidget*>(ui.priceUnit)})
        w->setVisible(pvis);
    // With nothing chosen and a filled catalogue, the none entry is selected so the selectors do
    // not start blank.
    if (ui.items->currentIndex() < 0 && ui.items->count() > 0) ChooseCode(0);
    return Run();
}

QString TLMenuEditForm::NewPayload(bool child) const {
    // A child starts with a description of its own; a sibling's stays empty until CaptionChanged
    // copies its caption in.
    return FormatTreatment({child ? QStringLiteral("Нове лікування") : QString(), {}, 0});
}

TreatmentTemplate TLMenuEditForm::Current() const {
    TreatmentTemplate treatment = current() ? ParseTreatment(current()->payload) : TreatmentTemplate{};
    // The placeholder makes every caller see at least one entry, so value(0) and grid row 0 always
    // exist.
    if (treatment.entries.isEmpty()) treatment.entries = QStringList{QStringLiteral("0")};
    return treatment;
}

void TLMenuEditForm::Store(const TreatmentTemplate& treatment) {
    // PayloadEdited writes it into the current node and marks the menu changed only when the text
    // differs.
    PayloadEdited(FormatTreatment(treatment));
}

void TLMenuEditForm::ShowPayload(const Node& node) {
    m_showing = true;
    const TreatmentTemplate treatment = ParseTreatment(node.payload);
    ui.description->setPlainText(treatment.description);
    // The file's whole kopecks become Money units, each kopeck being Money::kScale / 100 units.
    ui.price->SetAmount(Money{treatment.priceKopecks * (Money::kScale / 100)});
    m_showing = false;
    ShowEntries(Current());
    if (ui.entries->rowCount() > 0) {
        ui.entries->selectRow(0);
        ChooseCode(m_catalogue.IndexOf(SplitReportEntry(Current().entries.value(0)).code));
    }
    UpdateEntryButtons();
}

void TLMenuEditForm::ShowEntries(const TreatmentTemplate& treatment) {
    // The selected row is remembered before setRowCount and restored if it still exists, so a
    // redraw after an edit keeps the user's row.
    const int selected = ui.entries->currentRow();
    ui.entries->setRowCount(int(treatment.entries.size()));
    for (int row = 0; row < treatment.entries.size(); ++row) {
        const ReportEntry entry = SplitReportEntry(treatment.entries[row]);
        // A code the catalogue lacks shows empty.
        const int index = m_catalogue.IndexOf(entry.code);
        const QString name = index < 0 ? QString() : m_catalogue.names[index];
        const QString form = index < 0 ? QString() : m_catalogue.forms[index];
        // Column 0 numbers rows from 1; the name column joins the entry's prefix to the catalogue
        // name and repeats it as tooltip.
        ui.entries->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        ui.entries->setItem(row, 1, new QTableWidgetItem(entry.prefix + name));
        ui.entries->setItem(row, 2, new QTableWidgetItem(form));
        ui.entries->item(row, 1)->setToolTip(entry.prefix + name);
    }
    if (selected >= 0 && selected < ui.entries->rowCount()) ui.entries->selectRow(selected);
}

void TLMenuEditForm::UpdateEntryButtons() {
    const TreatmentTemplate treatment = Current();
    // real is false when the first entry is the "0" placeholder. Add needs a catalogue choice
    // other than none, Replace also needs a real entry, and Remove is disabled only when nothing
    // but the placeholder is left.
    const bool real = treatment.entries.value(0) != u'0';
    ui.addEntryButton->setEnabled(ui.items->currentIndex() > 0);
    ui.replaceEntryButton->setEnabled(ui.items->currentIndex() > 0 && real);
    ui.removeEntryButton->setEnabled(!(treatment.entries.size() == 1 && !real));
}

void TLMenuEditForm::ChooseCode(int index) {
    // Any index outside the combo, such as -1 from an unknown code, becomes -1 so both combos show
    // nothing.
    if (index < 0 || index >= ui.items->count()) index = -1;
    ui.items->setCurrentIndex(index);
    ui.fields->setCurrentIndex(index);
    ui.items->setToolTip(ui.items->currentText());
    UpdateEntryButtons();
}

std::optional<QString> TLMenuEditForm::AskEntry() {
    const int index = ui.items->currentIndex();
    // Index 0 is the none entry and cannot become a report entry.
    if (index <= 0 || index >= m_catalogue.codes.size()) return std::nullopt;
    const QString code = m_catalogue.codes[index];
    const std::optional<double> multiplier = TUOPForm::Ask(this, code.toInt());
    // An empty result from TUOPForm::Ask makes no entry.
    if (!multiplier) return std::nullopt;
    return MakeReportEntry(*multiplier, code);
}

void TLMenuEditForm::AddEntry() {
    if (!current() || !current()->children.empty()) return;
    const std::optional<QString> entry = AskEntry();
    if (!entry) return;
    TreatmentTemplate treatment = Current();
    // Adding replaces the placeholder, and the new entry goes first, at row 0: entries {A} with B
    // added become {B, A}.
    if (treatment.entries.value(0) == u'0') treatment.entries.removeFirst();
    treatment.entries.prepend(*entry);
    Store(treatment);
    ShowEntries(treatment);
    ui.entries->selectRow(0);
    UpdateEntryButtons();
}

void TLMenuEditForm::ReplaceEntry() {
    TreatmentTemplate treatment = Current();
    const int row = ui.entries->currentRow();
    // Nothing is replaced while the placeholder is first or no valid row is selected.
    if (!current() || treatment.entries.value(0) == u'0' || row < 0 || row >= treatment.entries.size()) return;
    const std::optional<QString> entry = AskEntry();
    if (!entry) return;
    treatment.entries[row] = *entry;
    Store(treatment);
    ShowEntries(treatment);
    ui.entries->selectRow(row);
    UpdateEntryButtons();
}

void TLMenuEditForm::RemoveEntry() {
    if (!current()) return;
    TreatmentTemplate treatment = Current();
    const int row = ui.entries->currentRow();
    // The last entry is never deleted outright but turned back into the placeholder, whichever row
    // is selected.
    if (treatment.entries.size() == 1) {
        treatment.entries = QStringList{QStringLiteral("0")};
    } else {
        if (row < 0 || row >= treatment.entries.size()) return;
        treatment.entries.removeAt(row);
    }
    Store(treatment);
    ShowEntries(treatment);
    // The same row stays selected, or the new last one: removing row 2 of {A, B, C} selects row 1.
    ui.entries->selectRow(qMin(qMax(row, 0), ui.entries->rowCount() - 1));
    UpdateEntryButtons();
}

void TLMenuEditForm::DescriptionEdited() {
    if (m_showing || !current()) return;
    const QString text = ui.description->toPlainText();
    // The description must be one line; OneLine gives that form, and the editor is reset to it
    // under m_showing so setPlainText's textChanged does not re-enter.
    const QString line = TemplateTree::OneLine(text);
    if (line != text) {
        m_showing = true;
        const int caret = ui.description->textCursor().position();
        ui.description->setPlainText(line);
        QTextCursor cursor = ui.description->textCursor();
        // The caret is clamped to the new length: at 12 in a line now 10 long, it goes to 10.
        cursor.setPosition(qMin(caret, int(line.size())));
        ui.description->setTextCursor(cursor);
        m_showing = false;
    }
    TreatmentTemplate treatment = Current();
    treatment.description = line;
    Store(treatment);
}

void TLMenuEditForm::PriceEdited(Money amount) {
    if (m_showing || !current() || !m_ctx.user.rights.pvis) return;
    TreatmentTemplate treatment = Current();
    // Whole kopecks, as the file keeps prices.
    treatment.priceKopecks = (amount.units + (Money::kScale / 200)) / (Money::kScale / 100);
    Store(treatment);
}

bool TLMenuEditForm::MaySave() {
    // A report entry the visit cannot count is refused here rather than dropped from every visit.
    for (Node* node : tree().Nodes()) {
        // Only leaves carry treatment payloads; the first leaf in Nodes() order with an unreadable
        // entry is selected and named, and saving stops there.
        if (!node->children.empty()) continue;
        const QString bad = UnreadableReportEntry(ParseTreatment(node->payload));
        if (bad.isEmpty()) continue;
        Select(node);
        ShowWarning(QStringLiteral("Пункт звіту \"%1\" лікування \"%2\" не можна прочитати. Замініть або "
                                   "видаліть його.")
                        .arg(bad, node->caption));
        return false;
    }
    return true;
}

void TLMenuEditForm::CaptionChanged(Node& node) {
    // Only leaves with an empty description take their caption, so renaming never overwrites a
    // description already written.
    if (!node.children.empty()) return;
    TreatmentTemplate treatment = ParseTreatment(node.payload);
    if (!treatment.description.isEmpty()) return;
    // A new treatment's description starts as its caption.
    treatment.description = node.caption;
    if (treatment.entries.isEmpty()) treatment.entries = QStringList{QStringLiteral("0")};
    // The current node goes through Store so PayloadEdited's change check applies; another node's
    // payload is written directly and the menu marked changed.
    if (&node == current()) {
        Store(treatment);
    } else {
        node.payload = FormatTreatment(treatment);
        MarkChanged();
    }
}

}  // namespace orvex
