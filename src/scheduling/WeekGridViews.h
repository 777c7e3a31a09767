#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace orvex {

// How the week schedule's grid paints its cells and headings.

// A cell of several bookings carries their number at its right edge; the cell's labels are in the
// entries role.
class BadgeDelegate : public QStyledItemDelegate {
public:
    BadgeDelegate(int entriesRole, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_entriesRole;
};

// The chosen day's and hour's headings in a red frame; the others in a frame of the header's colour.
class FramedHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    void Mark(int section);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_marked = -1;
};

}  // namespace orvex
