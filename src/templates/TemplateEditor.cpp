/*
 * Provides the menu-tree editing dialog its subclasses share. m_tree holds the nodes, and the
 * QTreeWidget is a view rebuilt from it after every structural change, each item carrying its
 * node's address in Qt::UserRole; m_current names the node being edited. Subclasses set the file
 * name and payload area, show a leaf's payload in ShowPayload and hand edits back through
 * PayloadEdited, while CaptionChanged and MaySave let them react to renames and refuse saving. Run
 * loads the file, shows the dialog modally and reports whether Save wrote it. m_filling marks view
 * updates the code makes itself, so the view's signals do not act on them.
 */
#include "templates/TemplateEditor.h"

#include <QAbstractItemDelegate>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Windows.h"
#include "core/Context.h"
#include "core/Network.h"
#include "core/Paths.h"
#include "core/Prompt.h"
#include "widgets/WindowKeys.h"

namespace orvex {

void TemplateTreeView::startDrag(Qt::DropActions actions) {
    // Only items mayDrag accepts start a drag; the constructor allows leaves only, so a submenu is
    // never dragged.
    if (mayDrag && !mayDrag(currentItem())) return;
    QTreeWidget::startDrag(actions);
}

void TemplateTreeView::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    // The tree itself moves nothing: the editor moves the node with its payload and redraws.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop on empty space or on the dragged item itself does nothing.
    if (dropped && dragged && target && dragged != target) dropped(dragged, target);
}

namespace {

QPushButton* Button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TemplateEditor::TemplateEditor(Context& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    AddEndProgramKey(this, ctx);
    resize(860, 560);
    auto* h = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    base.TV1 = new TemplateTreeView(this);
    base.TV1->setHeaderHidden(true);
    base.TV1->setDragDropMode(QAbstractItemView::InternalMove);
    base.TV1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    base.TV1->setContextMenuPolicy(Qt::CustomContextMenu);
    base.TV1->setMinimumWidth(320);
    left->addWidget(base.TV1, 1);
    auto* arrows = new QHBoxLayout;
    base.upButton = Button(QStringLiteral("↑"), this);
    base.downButton = Button(QStringLiteral("↓"), this);
    base.intoButton = Button(QStringLiteral("→"), this);
    base.outButton = Button(QStringLiteral("←"), this);
    base.upButton->setToolTip(QStringLiteral("Перемістити вгору"));
    base.downButton->setToolTip(QStringLiteral("Перемістити вниз"));
    base.intoButton->setToolTip(QStringLiteral("Перемістити у підменю наступного пункту"));
    base.outButton->setToolTip(QStringLiteral("Перемістити на рівень вище"));
    for (QPushButton* b : {base.upButton, base.downButton, base.intoButton, base.outButton}) {
        b->setFixedWidth(44);
        arrows->addWidget(b);
    }
    arrows->addStretch(1);
    left->addLayout(arrows);
    h->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    auto* actions = new QGridLayout;
    base.addButton = Button(QStringLiteral("Додати меню"), this);
    base.addChildButton = Button(QStringLiteral("Додати підменю"), this);
    base.editButton = Button(QStringLiteral("<- Редагувати"), this);
    base.deleteButton = Button(QStringLiteral("Видалити"), this);
    actions->addWidget(base.addButton, 0, 0);
    actions->addWidget(base.addChildButton, 0, 1);
    actions->addWidget(base.editButton, 1, 0);
    actions->addWidget(base.deleteButton, 1, 1);
    right->addLayout(actions);
    base.payloadPlace = new QStackedWidget(this);
    base.hint = new QLabel(QStringLiteral("Виберіть потрібний пункт меню\nз лівої сторони"), this);
    base.hint->setAlignment(Qt::AlignCenter);
    base.hint->setStyleSheet(QStringLiteral("color: #606060;"));
    base.payloadPlace->addWidget(base.hint);
    right->addWidget(base.payloadPlace, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    base.saveButton = Button(QStringLiteral("Зберегти зміни"), this);
    base.cancelButton = Button(QStringLiteral("Відмінити"), this);
    bottom->addWidget(base.saveButton);
    bottom->addWidget(base.cancelButton);
    right->addLayout(bottom);
    h->addLayout(right, 3);

    connect(base.addButton, &QPushButton::clicked, this, &TemplateEditor::AddMenu);
    connect(base.addChildButton, &QPushButton::clicked, this, &TemplateEditor::AddSubmenu);
    connect(base.editButton, &QPushButton::clicked, this, &TemplateEditor::EditCaption);
    connect(base.deleteButton, &QPushButton::clicked, this, &TemplateEditor::Remove);
    connect(base.upButton, &QPushButton::clicked, this, &TemplateEditor::MoveUp);
    connect(base.downButton, &QPushButton::clicked, this, &TemplateEditor::MoveDown);
    connect(base.intoButton, &QPushButton::clicked, this, &TemplateEditor::MoveInto);
    connect(base.outButton, &QPushButton::clicked, this, &TemplateEditor::MoveOut);
    connect(base.saveButton, &QPushButton::clicked, this, &TemplateEditor::Save);
    connect(base.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(base.TV1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // View changes the code makes itself are skipped, since Select already syncs them.
        if (!m_filling) Select(NodeOf(item));
    });
    connect(base.TV1, &QTreeWidget::itemChanged, this, &TemplateEditor::ItemChanged);
    // A caption edit that ends without a change emits no itemChanged; what follows the end of an
    // edit (a new treatment's description taking its caption) must still happen.
    connect(base.TV1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_filling) return;
        QTreeWidgetItem* item = base.TV1->currentItem();
        if (Node* node = NodeOf(item)) SetCaption(node, item->text(0));
    });
    connect(base.TV1, &QWidget::customContextMenuRequested, this, &TemplateEditor::ShowMenu);
    // Only leaves may be dragged; Drop then moves them before the target node.
    base.TV1->mayDrag = [](QTreeWidgetItem* item) { return item && NodeOf(item) && NodeOf(item)->children.empty(); };
    base.TV1->dropped = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        // The tree is redrawn once the drag has ended, not under the view's own drop handling.
        Node* node = NodeOf(dragged);
        Node* before = NodeOf(target);
        // node and before are tree nodes, not items, so they stay valid across the Rebuild that
        // clears the items.
        QTimer::singleShot(0, this, [this, node, before] { Drop(node, before); });
    };
}

void TemplateEditor::SetPayloadArea(QWidget* area) {
    m_payloadArea = area;
    // The hint and the area share the stacked widget, and Select switches between them; the shown
    // subclasses call this once in their constructor.
    base.payloadPlace->addWidget(area);
}

QString TemplateEditor::filePath() const {
    return TemplateFilePath(ConfigFolder(), m_fileName);
}

void TemplateEditor::Load() {
    m_current = nullptr;
    // A file that cannot be read leaves an empty tree.
    if (!Guarded([this] { m_tree.LoadFile(filePath()); })) m_tree.Load({});
    // The freshly loaded tree counts as unchanged, so Save starts disabled.
    m_changed = false;
    Rebuild();
    base.TV1->expandAll();
    base.TV1->setCurrentItem(nullptr);
    base.payloadPlace->setCurrentWidget(base.hint);
    UpdateButtons();
}

bool TemplateEditor::Run() {
    m_saved = false;
    Load();
    exec();
    return m_saved;
}

TemplateEditor::Node* TemplateEditor::NodeOf(const QTreeWidgetItem* item) {
    // The address is the one Rebuild stored; it stays valid only while the node remains in m_tree,
    // and each structural change is followed by Rebuild.
    return item ? reinterpret_cast<Node*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TemplateEditor::ItemOf(const Node* node) const {
    // A linear walk over every item; every item carries a node, so a null node finds no item.
    for (QTreeWidgetItemIterator it(base.TV1); *it; ++it)
        if (NodeOf(*it) == node) return *it;
    return nullptr;
}

void TemplateEditor::Rebuild() {
    m_filling = true;
    // Collapsed items are recorded by node before clear(), so the new items keep that state; any
    // node not recorded, such as one just added, comes out expanded.
    QSet<const Node*> collapsed;
    for (QTreeWidgetItemIterator it(base.TV1); *it; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded()) collapsed.insert(NodeOf(*it));
    base.TV1->clear();
    // Recursive: adds each child under into, or at top level when into is null, then its own
    // children, and sets expansion last so it applies to a filled item.
    std::function<void(const Node&, QTreeWidgetItem*)> add = [&](const Node& parent, QTreeWidgetItem* into) {
        for (const auto& child : parent.children) {
            auto* item = into ? new QTreeWidgetItem(into) : new QTreeWidgetItem(base.TV1);
            item->setText(0, child->caption);
            item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(child.get())));
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            add(*child, item);
            item->setExpanded(!collapsed.contains(child.get()));
        }
    };
    add(m_tree.root(), nullptr);
    // The current node is re-selected in the new items under m_filling, so no Select runs.
    if (QTreeWidgetItem* item = ItemOf(m_current)) base.TV1->setCurrentItem(item);
    m_filling = false;
}

void TemplateEditor::Select(Node* node) {
    m_current = node;
    // The view follows m_current; m_filling keeps its currentItemChanged from calling Select
    // again.
    if (QTreeWidgetItem* item = ItemOf(node); item && base.TV1->currentItem() != item) {
        m_filling = true;
        base.TV1->setCurrentItem(item);
        m_filling = false;
    }
    // Only a leaf has a payload to show; a submenu, no node or a missing payload area shows the
    // hint.
    if (node && node->children.empty() && m_payloadArea) {
        ShowPayload(*node);
        base.payloadPlace->setCurrentWidget(m_payloadArea);
    } else {
        base.payloadPlace->setCurrentWidget(base.hint);
    }
    UpdateButtons();
}

void TemplateEditor::UpdateButtons() {
    const Node* node = m_current;
    base.editButton->setEnabled(node != nullptr);
    // The tree decides each move and removal for the current node, which may be null.
    base.upButton->setEnabled(m_tree.CanMoveUp(node));
    base.downButton->setEnabled(m_tree.CanMoveDown(node));
    base.intoButton->setEnabled(m_tree.CanMoveInto(node));
    base.outButton->setEnabled(m_tree.CanMoveOut(node));
    base.deleteButton->setEnabled(m_tree.CanRemove(node));
    base.saveButton->setEnabled(m_changed);
}

void TemplateEditor::MarkChanged() {
    m_changed = true;
    base.saveButton->setEnabled(true);
}

void TemplateEditor::PayloadEdited(const QString& payload) {
    // An unchanged payload, such as re-showing a node produces, is ignored and leaves saving
    // disabled.
    if (!m_current || m_current->payload == payload) return;
    m_current->payload = payload;
    MarkChanged();
}

void TemplateEditor::AddNode(bool child) {
    // With nothing selected in a non-empty tree, the first node becomes the anchor.
    if (!m_tree.IsEmpty() && !m_current) m_current = m_tree.At(0);
    // A child is added only when there is an anchor; otherwise AddSibling places the node, given
    // null for an empty tree.
    Node* added = child && m_current ? m_tree.AddChild(m_current, NewCaption(), NewPayload(true))
                                     : m_tree.AddSibling(m_current, NewCaption(), NewPayload(false));
    m_current = added;
    MarkChanged();
    Rebuild();
    // After the redraw, the new node's parent is opened, the node is selected and its caption
    // editor opens, ready for a name.
    if (QTreeWidgetItem* item = ItemOf(added)) {
        if (item->parent()) item->parent()->setExpanded(true);
        Select(added);
        base.TV1->editItem(item);
    }
}

void TemplateEditor::AddMenu() {
    AddNode(false);
}

void TemplateEditor::AddSubmenu() {
    AddNode(true);
}

void TemplateEditor::EditCaption() {
    QTreeWidgetItem* item = ItemOf(m_current);
    if (!item) return;
    MarkChanged();
    base.TV1->editItem(item);
}

void TemplateEditor::ItemChanged(QTreeWidgetItem* item) {
    if (m_filling) return;
    // Caption edits by the user reach SetCaption here; ones the code makes under m_filling do not.
    if (Node* node = NodeOf(item)) SetCaption(node, item->text(0));
}

void TemplateEditor::SetCaption(Node* node, const QString& caption) {
    if (!node) return;
    // Only a change that survives CleanCaption marks the menu changed.
    const QString clean = TemplateTree::CleanCaption(caption);
    if (node->caption != clean) {
        node->caption = clean;
        MarkChanged();
    }
    // The item is corrected to the cleaned caption under m_filling, so its itemChanged does not
    // call back here.
    if (QTreeWidgetItem* item = ItemOf(node); item && item->text(0) != clean) {
        m_filling = true;
        item->setText(0, clean);
        m_filling = false;
    }
    CaptionChanged(*node);
    // Re-showing lets a payload changed by CaptionChanged appear, such as a new treatment's
    // description.
    if (node == m_current && node->children.empty() && m_payloadArea) ShowPayload(*node);
}

void TemplateEditor::Remove() {
    Node* node = m_current;
    if (!m_tree.CanRemove(node)) return;
    // The next node to select: the one after it, else the one before it.
    const int index = m_tree.IndexOf(node);
    // Cleared before removal so Rebuild does not look for the removed node.
    m_current = nullptr;
    m_tree.Remove(node);
    MarkChanged();
    Rebuild();
    // Example: with index 4 and four nodes left, qMin gives 3, the new last node.
    Node* next = m_tree.At(qMin(index, int(m_tree.Nodes().size()) - 1));
    Select(next);
}

void TemplateEditor::MoveUp() {
    if (m_tree.MoveUp(m_current)) {
        MarkChanged();
        Rebuild();
        // m_current is still the moved node; Select re-syncs the rebuilt view, payload and
        // buttons.
        Select(m_current);
    }
}

void TemplateEditor::MoveDown() {
    if (m_tree.MoveDown(m_current)) {
        MarkChanged();
        Rebuild();
        Select(m_current);
    }
}

void TemplateEditor::MoveInto() {
    if (m_tree.MoveInto(m_current)) {
        MarkChanged();
        Rebuild();
        // The new parent is opened so the moved node stays visible.
        if (QTreeWidgetItem* item = ItemOf(m_current); item && item->parent()) item->parent()->setExpanded(true);
        Select(m_current);
    }
}

void TemplateEditor::MoveOut() {
    if (m_tree.MoveOut(m_current)) {
        MarkChanged();
        Rebuild();
        Select(m_current);
    }
}

void TemplateEditor::Drop(Node* node, Node* target) {
    if (m_tree.MoveBefore(node, target)) {
        m_current = node;
        MarkChanged();
        Rebuild();
        Select(node);
    }
}

bool TemplateEditor::Save() {
    // A subclass may refuse, as the treatment editor does for an unreadable entry; the dialog then
    // stays open.
    if (!MaySave()) return false;
    if (!Guarded([this] { m_tree.SaveFile(filePath()); })) return false;  // the edit stays
    m_changed = false;
    m_saved = true;
    m_ctx.network->SendNotification(kMenuRefresh);
    accept();
    return true;
}

void TemplateEditor::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Додати пункт меню"), this, &TemplateEditor::AddMenu);
    menu.addAction(QStringLiteral("Додати підпункт меню"), this, &TemplateEditor::AddSubmenu);
    // Edit needs a current node; Delete follows CanRemove, as the buttons do.
    menu.addAction(QStringLiteral("Редагувати"), this, &TemplateEditor::EditCaption)->setEnabled(m_current);
    menu.addAction(QStringLiteral("Видалити"), this, &TemplateEditor::Remove)->setEnabled(m_tree.CanRemove(m_current));
    menu.exec(base.TV1->viewport()->mapToGlobal(at));
}

void TemplateEditor::hideEvent(QHideEvent* event) {
    // After Save, m_changed is false, so only a dialog closed with unsaved edits reloads.
    QDialog::hideEvent(event);
    // Unsaved changes go: the next showing starts from the file.
    if (m_changed) Load();
}

}  // namespace orvex
