/*
 * Edits one line of menus.cfg, the phrase list of one quick menu, in a modal dialog. Open reads
 * every line into m_menus and pads it to kQuickMenuCount lists, and phrases() views the list of
 * m_line. Each change edits m_menus in memory and goes through Stored, which enables saving and
 * redraws the list. Only Save writes the file, all lines at once, and then sends kMenuRefresh
 * through the network.
 */
#include "templates/TMenuEditForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Network.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "templates/QuickMenus.h"
#include "widgets/WindowKeys.h"

namespace orvex {

namespace {
// Longest phrase the text box keeps; longer typed or pasted text is cut to it.
constexpr int kPhraseLength = 255;
}

TMenuEditForm::TMenuEditForm(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    AddEndProgramKey(this, ctx);
    setWindowTitle(QStringLiteral("Редактор контекстних (вспливаючих) меню"));
    resize(720, 420);
    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    ui.phrases = new QListWidget(this);
    left->addWidget(ui.phrases, 1);
    auto* arrows = new QHBoxLayout;
    ui.upButton = new QPushButton(QStringLiteral("↑"), this);
    ui.downButton = new QPushButton(QStringLiteral("↓"), this);
    ui.deleteButton = new QPushButton(QStringLiteral("Видалити"), this);
    ui.upButton->setFixedWidth(44);
    ui.downButton->setFixedWidth(44);
    arrows->addWidget(ui.upButton);
    arrows->addWidget(ui.downButton);
    arrows->addStretch(1);
    arrows->addWidget(ui.deleteButton);
    left->addLayout(arrows);
    h->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Текст пункту меню:"), this));
    ui.text = new QLineEdit(this);
    right->addWidget(ui.text);
    ui.addButton = new QPushButton(QStringLiteral("<- Додати як новий пункт меню"), this);
    right->addWidget(ui.addButton);
    right->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ui.saveButton = new QPushButton(QStringLiteral("Зберегти"), this);
    ui.cancelButton = new QPushButton(QStringLiteral("Відмінити"), this);
    bottom->addWidget(ui.saveButton);
    bottom->addWidget(ui.cancelButton);
    right->addLayout(bottom);
    h->addLayout(right, 2);
    for (QPushButton* b : {ui.upButton, ui.downButton, ui.deleteButton, ui.addButton, ui.saveButton, ui.cancelButton})
        b->setAutoDefault(false);

    // Truncating calls setText, which emits textChanged again; that second pass sees a text within
    // the limit and only updates the button.
    connect(ui.text, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() > kPhraseLength) {
            ui.text->setText(text.left(kPhraseLength));
            ui.text->setCursorPosition(kPhraseLength);
        }
        ui.addButton->setEnabled(!ui.text->text().isEmpty());
    });
    // A clicked phrase is copied into the text box, where it can be changed and added as a new
    // phrase.
    connect(ui.phrases, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ui.text->setText(item->text()); });
    connect(ui.addButton, &QPushButton::clicked, this, &TMenuEditForm::AddPhrase);
    connect(ui.deleteButton, &QPushButton::clicked, this, &TMenuEditForm::RemovePhrase);
    connect(ui.upButton, &QPushButton::clicked, this, &TMenuEditForm::MoveUp);
    connect(ui.downButton, &QPushButton::clicked, this, &TMenuEditForm::MoveDown);
    connect(ui.saveButton, &QPushButton::clicked, this, &TMenuEditForm::Save);
    connect(ui.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TMenuEditForm::Open() {
    // Cleared first so a read that does not complete leaves no phrases from an earlier showing.
    m_menus.clear();
    // A missing or unreadable file is reported; the editor starts empty and a save writes it anew.
    Guarded([this] { m_menus = ReadQuickMenus(ConfigFolder() + "menus.cfg"); });
    while (m_menus.size() < kQuickMenuCount) m_menus.append(QStringList());
    ShowPhrases(-1);
    ui.text->clear();
    // Add waits for text, and Save waits for a change to the list.
    ui.addButton->setEnabled(false);
    ui.saveButton->setEnabled(false);
}

bool TMenuEditForm::Edit(int line) {
    m_line = qBound(1, line, kQuickMenuCount);
    // Reset before exec, so a cancelled or closed dialog returns false.
    m_saved = false;
    Open();
    exec();
    return m_saved;
}

void TMenuEditForm::ShowPhrases(int selected) {
    ui.phrases->clear();
    ui.phrases->addItems(phrases());
    if (selected >= 0 && selected < ui.phrases->count()) ui.phrases->setCurrentRow(selected);
}

int TMenuEditForm::SelectedRow() const {
    // The list may make a row current on getting the focus; only a row the user picked counts.
    const QList<QListWidgetItem*> picked = ui.phrases->selectedItems();
    return picked.isEmpty() ? -1 : ui.phrases->row(picked.first());
}

void TMenuEditForm::Stored(int selected) {
    ui.saveButton->setEnabled(true);
    ShowPhrases(selected);
}

void TMenuEditForm::AddPhrase() {
    const QString text = ui.text->text();
    if (text.isEmpty()) return;
    m_menus[m_line - 1].append(text);
    // The new phrase goes at the end and becomes the selected row.
    Stored(int(phrases().size()) - 1);
}

void TMenuEditForm::RemovePhrase() {
    const int row = SelectedRow();
    if (row < 0 || row >= phrases().size()) {
        ShowInfo(QStringLiteral("Спочатку виберіть пункт меню, а тобі натисність \"Видалити\"."));
        return;
    }
    m_menus[m_line - 1].removeAt(row);
    // The row that took the removed one's place stays selected, or the new last row: removing row
    // 2 of 3 selects row 1, and emptying the list selects nothing.
    Stored(qMin(row, int(phrases().size()) - 1));
}

void TMenuEditForm::MoveUp() {
    const int row = SelectedRow();
    // The first row cannot go up; with no selection row is -1 and nothing moves.
    if (row <= 0 || row >= phrases().size()) return;
    m_menus[m_line - 1].swapItemsAt(row, row - 1);
    Stored(row - 1);
}

void TMenuEditForm::MoveDown() {
    const int row = SelectedRow();
    // Nothing moves when no row is selected or the last one is.
    if (row < 0 || row + 1 >= phrases().size()) return;
    m_menus[m_line - 1].swapItemsAt(row, row + 1);
    Stored(row + 1);
}

bool TMenuEditForm::Save() {
    // A failed write keeps the dialog open with the edits.
    if (!Guarded([this] { WriteQuickMenus(ConfigFolder() + "menus.cfg", m_menus); })) return false;
    m_saved = true;
    m_ctx.network->SendNotification(kMenuRefresh);
    accept();
    return true;
}

}  // namespace orvex
