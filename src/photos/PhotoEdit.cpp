/*
 * Geometry and image helpers for the photo viewer, with no shared state. Each view function takes
 * the current shown rectangle and returns a new one, and the caller stores it: FitInPanel places
 * the picture in the square panel, ZoomIn, ZoomOut and Pan change it, and SettleInPanel corrects
 * it after a click. CropSource maps a frame drawn over the shown rectangle back to picture pixels.
 * The rest rotates, resizes and lists proportional resize sizes.
 */
#include "photos/PhotoEdit.h"

#include <QTransform>
#include <QtMath>

namespace orvex {

QImage RotateImage(const QImage& image, Rotation rotation) {
    // A positive angle turns clockwise in Qt's y-down coordinates, so Right is a quarter turn
    // clockwise and Left a quarter turn anticlockwise.
    const qreal degrees = rotation == Rotation::Left ? -90 : rotation == Rotation::Right ? 90 : 180;
    return image.transformed(QTransform().rotate(degrees));
}

QRect CropSource(const QRect& frame, const QRect& shown, const QSize& picture) {
    if (shown.width() <= 0 || shown.height() <= 0) return {};
    // One scale serves both axes because the shown rectangle keeps the picture's proportions.
    // Example: a 1000-wide picture shown 250 wide gives scale 0.25, and a frame at panel x 60 over
    // a shown left of 10 gives relative x 50 and source x 200.
    const double scale = double(shown.width()) / picture.width();
    const QRect relative = frame.normalized().translated(-shown.topLeft());
    const QRect source(qRound(relative.x() / scale), qRound(relative.y() / scale),
                       qRound(relative.width() / scale), qRound(relative.height() / scale));
    // Clipping drops the parts of the frame that lie outside the picture; a frame wholly outside
    // gives an empty rectangle.
    return source.intersected(QRect(QPoint(0, 0), picture));
}

QImage ResizeImage(const QImage& image, const QSize& size) {
    // Stretches the image to exactly `size`; HeightForWidth and WidthForHeight supply a
    // proportional size.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Example: 800x600 in side 404 gives w 400, h 300 and {2, 50, 400, 300}. A square picture takes
// the second branch.
QRect FitInPanel(const QSize& picture, int side) {
    if (picture.isEmpty() || side <= 4) return {};
    if (picture.width() > picture.height()) {
        const int w = side - 4;
        const int h = qRound(double(picture.height()) * w / picture.width());
        return {2, (w - h) / 2, w, h};
    }
    const int h = side - 4;
    const int w = qRound(double(picture.width()) * h / picture.height());
    return {(side - w) / 2, 2, w, h};
}

QRect ZoomIn(const QRect& shown, const QPoint& click, const QSize& panel) {
    // The clicked offset and the panel centre are scaled by 1.3. Example: shown {2,2,400,300},
    // panel 404x404, click (100,100) gives left 2 + round(1.3 × 100) = 132 and width 520; the
    // release then settles left to 2.
    const int left = shown.left() + qRound(1.3 * (panel.width() / 2.0 - shown.left() - click.x()));
    const int top = shown.top() + qRound(1.3 * (panel.height() / 2.0 - shown.top() - click.y()));
    return {left, top, qRound(shown.width() * 1.3), qRound(shown.height() * 1.3)};
}

QRect ZoomOut(const QRect& shown) {
    // Keeps the top left and shrinks both sides to 0.7, at least 1 point each; centring waits for
    // SettleInPanel on release.
    return {shown.left(), shown.top(), qMax(1, qRound(shown.width() * 0.7)), qMax(1, qRound(shown.height() * 0.7))};
}

QRect SettleInPanel(const QRect& shown, const QSize& panel) {
    QRect r = shown;
    // Example: panel 404 and width 300 gives left (404 − 300) / 2 = 52. A width of 400 or more
    // keeps a left at or below 2, such as −100 after panning.
    if (r.width() < panel.width() - 4)
        r.moveLeft((panel.width() - r.width()) / 2);
    else if (r.left() > 2)
        r.moveLeft(2);
    if (r.height() < panel.height() - 4)
        r.moveTop((panel.height() - r.height()) / 2);
    else if (r.top() > 2)
        r.moveTop(2);
    return r;
}

QRect Pan(const QRect& shown, const QPoint& delta, const QSize& panel) {
    QRect r = shown;
    // Clamped so the left stays at or below 2 and the right edge at or beyond panel − 2. Example:
    // panel 404, width 600, left 2 and delta −300 give −298, whose right edge 302 falls short, so
    // left becomes 404 − 600 − 2 = −198.
    if (r.width() > panel.width()) {
        int left = r.left() + delta.x();
        if (left + r.width() < panel.width() - 2) left = panel.width() - r.width() - 2;
        if (left > 2) left = 2;
        r.moveLeft(left);
    }
    if (r.height() > panel.height()) {
        int top = r.top() + delta.y();
        if (top + r.height() < panel.height() - 2) top = panel.height() - r.height() - 2;
        if (top > 2) top = 2;
        r.moveTop(top);
    }
    return r;
}

// Example: 1600x1200 (r 1.333) gives "800x600", then "400x300", stops because 300 is not above
// 300, then adds "126x95" (126 / 1.333 = 94.5, rounded up). A picture with no positive size gets
// only the free-size entry.
QStringList ResizeChoices(const QSize& picture) {
    QStringList choices;
    if (picture.width() > 0 && picture.height() > 0) {
        const double r = double(picture.width()) / picture.height();
        int w = picture.width();
        int h = picture.height();
        while (w > 300 && h > 300) {
            w /= 2;
            // The height is recomputed from the halved width and the ratio, so rounding does not
            // compound over several halvings.
            h = qRound(w / r);
            choices.append(QStringLiteral("%1x%2").arg(w).arg(h));
        }
        if (picture.height() < picture.width())
            choices.append(QStringLiteral("126x%1").arg(qRound(126 / r)));
        else
            choices.append(QStringLiteral("%1x126").arg(qRound(r * 126)));
    }
    choices.append(QStringLiteral("Довільний розмір"));
    return choices;
}

int HeightForWidth(int width, const QSize& picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return 0;
    // Example: width 400 for 1600x1200 gives 400 / 1.333 = 300; a picture with a side of zero or
    // less gives 0.
    return qRound(width / (double(picture.width()) / picture.height()));
}

int WidthForHeight(int height, const QSize& picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return 0;
    return qRound(height * (double(picture.width()) / picture.height()));
}

}  // namespace orvex
