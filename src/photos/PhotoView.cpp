/*
 * Shows a picture in a square panel. SetImage stores the image and fits it; SetShown keeps the
 * drawn rectangle and a pixmap scaled to its size. Mouse handling depends on the tool. A press
 * records its point and the current rectangle, and the zoom tools act right away. A move pans from
 * the press-time rectangle or stretches the selection frame. A release settles the picture for
 * every tool but Select, and drops a frame under 2 points. frameChanged reports when a frame
 * appears or goes.
 */
#include "photos/PhotoView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "photos/PhotoEdit.h"

namespace orvex {

PhotoView::PhotoView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(p);
    SetTool(Tool::Hand);
}

// White wide strokes are drawn under the black ones so the lens shows on dark and light pictures.
// The hotspot (12,12) is the lens centre, and only zoom in gets the vertical bar.
QCursor PhotoView::ZoomCursor(bool in) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The lens, with a white rim so it shows on dark pictures too, and the handle.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    p.drawLine(QPointF(18.5, 18.5), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(27, 27));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    if (in) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.end();
    return QCursor(pixmap, 12, 12);
}

void PhotoView::SetMessage(const QString& text) {
    m_image = QImage();
    // A null pixmap forces the next SetShown to rescale even when the size matches.
    m_scaled = QPixmap();
    m_message = text;
    ClearFrame();
    update();
}

void PhotoView::SetImage(const QImage& image) {
    m_image = image;
    m_message.clear();
    ClearFrame();
    Fit();
}

void PhotoView::Fit() {
    // The smaller side of the widget serves as the square's side.
    SetShown(FitInPanel(m_image.size(), qMin(width(), height())));
}

void PhotoView::SetShown(const QRect& shown) {
    // Rescales only on a size change or a missing pixmap, so panning reuses the cached pixmap.
    // Each rescale starts from m_image, so repeated zooms lose no quality.
    if (shown.size() != m_shown.size() || m_scaled.isNull()) {
        m_scaled = m_image.isNull() || shown.isEmpty()
                       ? QPixmap()
                       : QPixmap::fromImage(m_image.scaled(shown.size(), Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation));
    }
    m_shown = shown;
    update();
}

void PhotoView::SetTool(Tool tool) {
    m_tool = tool;
    switch (tool) {
    case Tool::Hand: setCursor(Qt::OpenHandCursor); break;
    case Tool::Select: setCursor(Qt::CrossCursor); break;
    case Tool::ZoomIn: setCursor(ZoomCursor(true)); break;
    case Tool::ZoomOut: setCursor(ZoomCursor(false)); break;
    }
    if (tool != Tool::Select) ClearFrame();
}

void PhotoView::ClearFrame() {
    const bool had = !m_frame.isEmpty();
    m_frame = QRect();
    update();
    // Emits only when a frame actually existed, so repeated clears stay silent.
    if (had) Q_EMIT frameChanged(false);
}

void PhotoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_image.isNull()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    p.drawPixmap(m_shown.topLeft(), m_scaled);
    if (!m_frame.isEmpty()) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        // The −1 keeps the outline inside the frame; black dots over white dashes show on any
        // picture.
        p.drawRect(m_frame.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(m_frame.adjusted(0, 0, -1, -1));
    }
}

void PhotoView::mousePressEvent(QMouseEvent* event) {
    // Ignored presses leave m_pressed false, so the following move and release are ignored too.
    if (event->button() != Qt::LeftButton || m_image.isNull()) return;
    m_pressed = true;
    m_press = event->position().toPoint();
    m_pressShown = m_shown;
    switch (m_tool) {
    case Tool::Hand: setCursor(Qt::ClosedHandCursor); break;
    case Tool::Select:
        m_frame = QRect(m_press, QSize(0, 0));
        // Reported at the press although the frame has no size yet; a click without a drag clears
        // it on release and reports false.
        Q_EMIT frameChanged(true);
        break;
    // ZoomIn expects the click relative to the shown picture's top left.
    case Tool::ZoomIn: SetShown(ZoomIn(m_shown, m_press - m_shown.topLeft(), size())); break;
    case Tool::ZoomOut: SetShown(ZoomOut(m_shown)); break;
    }
}

void PhotoView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    const QPoint at = event->position().toPoint();
    if (m_tool == Tool::Hand) {
        // Each move pans from the press-time rectangle by the whole offset, so small moves do not
        // add up rounding.
        SetShown(Pan(m_pressShown, at - m_press, size()));
    } else if (m_tool == Tool::Select) {
        m_frame = QRect(m_press, at).normalized();
        update();
    }
}

void PhotoView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) return;
    m_pressed = false;
    if (m_tool == Tool::Hand) setCursor(Qt::OpenHandCursor);
    if (m_tool == Tool::Select) {
        if (m_frame.width() < 2 || m_frame.height() < 2) ClearFrame();
        return;
    }
    SetShown(SettleInPanel(m_shown, size()));
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize refits the picture, discarding any zoom and panning.
    if (!m_image.isNull()) Fit();
}

}  // namespace orvex
