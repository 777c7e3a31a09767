#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <functional>

#include "templates/TemplateFile.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orvex {

class Context;

// The tree of a template editor: a node with children cannot be dragged, and a drop moves the
// dragged node before the node it is dropped on (the editor does the moving).
class TemplateTreeView : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(QTreeWidgetItem* item)> mayDrag;
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> dropped;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dropEvent(QDropEvent* event) override;
};

// What the three template menu editors share: the tree of a menu file with its buttons (add, add
// child, caption edit, up, down, into, out, delete), the payload area of a leaf, saving and
// discarding. Each editor adds only its payload area and what a node's payload means.
class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    using Node = TemplateTree::Node;

    TemplateEditor(Context& ctx, QWidget* parent = nullptr);

    // Loads the file and shows the editor modally; true when it was saved.
    bool Run();

    // The operations behind the buttons, also for tests.
    void AddMenu();     // "Додати меню": a sibling of the selected node, at the end
    void AddSubmenu();  // "Додати підменю": the last child of the selected node
    void EditCaption();  // "<- Редагувати"
    void SetCaption(Node* node, const QString& caption);  // a caption edit ended
    void Remove();      // "Видалити"
    void MoveUp();
    void MoveDown();
    void MoveInto();
    void MoveOut();
    void Drop(Node* node, Node* target);
    bool Save();        // "Зберегти зміни": false (and the editor stays) when the file cannot be written
    void Select(Node* node);
    Node* current() const { return m_current; }
    const TemplateTree& tree() const { return m_tree; }
    bool changed() const { return m_changed; }
    QString filePath() const;

    struct Ui {
        TemplateTreeView* TV1 = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* addChildButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* intoButton = nullptr;
        QPushButton* outButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QPushButton* saveButton = nullptr;
        QStackedWidget* payloadPlace = nullptr;  // the hint, or the payload area of a leaf
        QLabel* hint = nullptr;
    } base;

protected:
    // Set by each editor.
    void SetFileName(const QString& name) { m_fileName = name; }
    void SetPayloadArea(QWidget* area);
    virtual QString NewCaption() const = 0;
    virtual QString NewPayload(bool child) const = 0;
    // Fills the payload area from the current node; typing there calls PayloadEdited.
    virtual void ShowPayload(const Node& node) = 0;
    virtual void CaptionChanged(Node&) {}
    // Whether the tree may be written; an editor that refuses says why and shows the node.
    virtual bool MaySave() { return true; }

    // A payload area field changed: the current node's payload becomes `payload`.
    void PayloadEdited(const QString& payload);
    void MarkChanged();
    void Load();
    Context& m_ctx;

    void hideEvent(QHideEvent* event) override;

private:
    void Rebuild();
    void UpdateButtons();
    void ItemChanged(QTreeWidgetItem* item);
    void ShowMenu(const QPoint& at);
    QTreeWidgetItem* ItemOf(const Node* node) const;
    static Node* NodeOf(const QTreeWidgetItem* item);
    void AddNode(bool child);

    TemplateTree m_tree;
    QString m_fileName;
    Node* m_current = nullptr;
    QWidget* m_payloadArea = nullptr;
    bool m_changed = false;
    bool m_saved = false;
    bool m_filling = false;
};

}  // namespace orvex
