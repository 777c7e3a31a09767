#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
class QTableView;
class QTableWidget;

namespace orvex {

class Context;
class RowSet;
class RowSetModel;

// "Редактор звітності": the report codes beside the report items of the current visit; items are
// added and deleted by hand.
class TZvitEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TZvitEditForm(Context& ctx, QWidget* parent = nullptr);

    // Shows the editor modally on the visit's items (the visit page's own item list).
    void EditItems(RowSet& items, int vid);
    void AddItem();     // the button between the lists: the chosen code
    void DeleteItem();  // "Видалити": the chosen item

    // Asks how many labour units an item counts for; none when the user cancels. Replaceable
    // (tests, the labour-units dialog).
    std::function<std::optional<double>()> askLabourUnits;

    struct Ui {
        QTableWidget* codes = nullptr;
        QTableView* items = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* exitButton = nullptr;
    } ui;

private:
    void LoadCodes();
    void ReopenItems();

    Context& m_ctx;
    RowSet* m_items = nullptr;
    RowSetModel* m_model = nullptr;
    int m_vid = 0;
};

}  // namespace orvex
