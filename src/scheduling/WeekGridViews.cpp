/*
 * Paints the week grid. BadgeDelegate draws a cell normally, but when its entries role holds more
 * than one label it narrows the text area and draws the count in a blue rounded badge at the right
 * edge. FramedHeader draws a frame around each visible heading: red and two pixels thick for the
 * section passed to Mark, one pixel in the palette's mid colour for the others.
 */
#include "scheduling/WeekGridViews.h"

#include <QPaintEvent>
#include <QPainter>

#include "core/Fmt.h"

namespace orvex {

BadgeDelegate::BadgeDelegate(int entriesRole, QObject* parent) : QStyledItemDelegate(parent), m_entriesRole(entriesRole) {}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int count = LabelCount(index.data(m_entriesRole).toString());
    QStyleOptionViewItem narrowed = option;
    // 22 px are kept free for the 18 px badge, which starts 20 px from the right edge.
    if (count > 1) narrowed.rect.setRight(option.rect.right() - 22);
    if (count > 1) {
        // The cell's own background first, under the shortened text.
        const QVariant background = index.data(Qt::BackgroundRole);
        // The base paint fills only the narrowed rect, so without this the badge's strip would
        // have no background.
        if (background.canConvert<QBrush>()) painter->fillRect(option.rect, background.value<QBrush>());
    }
    QStyledItemDelegate::paint(painter, narrowed, index);
    if (count < 2) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect badge(option.rect.right() - 20, option.rect.center().y() - 8, 18, 16);
    painter->setBrush(QColor(40, 90, 170));
    painter->setPen(Qt::NoPen);
    painter->drawRoundedRect(badge, 7, 7);
    painter->setPen(Qt::white);
    QFont font = option.font;
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(font);
    painter->drawText(badge, Qt::AlignCenter, QString::number(count));
    painter->restore();
}

void FramedHeader::Mark(int section) {
    // Marking the same section again skips the repaint; -1 marks no section.
    if (section == m_marked) return;
    m_marked = section;
    viewport()->update();
}

void FramedHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section)) continue;
        const int at = sectionViewportPosition(section);
        const QRect rect = orientation() == Qt::Horizontal ? QRect(at, 0, sectionSize(section), viewport()->height())
                                                           : QRect(0, at, viewport()->width(), sectionSize(section));
        // Sections outside the repainted area are skipped.
        if (!rect.intersects(event->rect())) continue;
        const bool marked = section == m_marked;
        const QColor colour = marked ? QColor(Qt::red) : palette().color(QPalette::Mid);
        const int w = marked ? 2 : 1;
        // Four strips of width w form the frame inside the section's rect, so the 2 px red frame
        // covers the ordinary 1 px line.
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), colour);
        painter.fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w), colour);
        painter.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), colour);
        painter.fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), colour);
    }
}

}  // namespace orvex
