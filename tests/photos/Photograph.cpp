/*
 * Paints a synthetic mouth into an RGB32 image of the requested size: a radial gradient for the
 * background, a gum arch, and five shaded teeth with a grey filling on the middle one. It then
 * adds seeded noise, so repeated calls with the same size produce the same noise. All positions
 * are fractions of the width and height, so the layout scales with the size.
 */
#include "Photograph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace orvex::test {

QImage ToothPhotograph(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Working in doubles lets each shape be placed as a fraction of the size, whatever the image's
    // dimensions.
    const double w = size.width();
    const double h = size.height();

    // Dark mouth behind, the gum's arch across the top.
    QRadialGradient mouth(w / 2, h * 0.55, w * 0.7);
    mouth.setColorAt(0, QColor(70, 20, 25));
    mouth.setColorAt(1, QColor(20, 5, 8));
    p.fillRect(image.rect(), mouth);
    QLinearGradient gum(0, 0, 0, h * 0.45);
    gum.setColorAt(0, QColor(150, 45, 60));
    gum.setColorAt(0.7, QColor(214, 110, 120));
    gum.setColorAt(1, QColor(230, 140, 145));
    QPainterPath arch;
    arch.moveTo(0, 0);
    arch.lineTo(w, 0);
    arch.lineTo(w, h * 0.30);
    // The curve pulls the lower edge of the gum down to 0.52 of the height in the middle, while
    // the sides stay at 0.30.
    arch.quadTo(w / 2, h * 0.52, 0, h * 0.30);
    arch.closeSubpath();
    p.fillPath(arch, gum);

    // Five teeth along the arch, each with enamel shading and a highlight.
    for (int i = 0; i < 5; ++i) {
        // This puts the tooth centres at 14, 32, 50, 68 and 86 percent of the width.
        const double cx = w * (0.14 + i * 0.18);
        // The middle tooth (i=2) starts lowest, at 0.30h+0.12h-0.06h=0.36h; the outer teeth (i=0
        // and i=4) start at 0.24h.
        const double top = h * (0.30 + 0.12 * (1 - std::abs(i - 2) / 2.0)) - h * 0.06;
        const QRectF crown(cx - w * 0.08, top, w * 0.16, h * 0.46);
        QPainterPath tooth;
        tooth.addRoundedRect(crown, w * 0.05, w * 0.06);
        QRadialGradient enamel(crown.center() - QPointF(w * 0.02, h * 0.08), crown.width());
        enamel.setColorAt(0, QColor(255, 253, 244));
        enamel.setColorAt(0.55, QColor(236, 226, 200));
        enamel.setColorAt(1, QColor(170, 150, 118));
        p.fillPath(tooth, enamel);
        p.setPen(QPen(QColor(120, 90, 70, 120), w * 0.004));
        p.drawPath(tooth);
        QRadialGradient shine(crown.center() - QPointF(w * 0.025, h * 0.1), crown.width() * 0.25);
        shine.setColorAt(0, QColor(255, 255, 255, 200));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        // Turning the pen off here means neither the highlight nor the filling drawn after the
        // loop gets an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawEllipse(crown.center() - QPointF(w * 0.025, h * 0.1), crown.width() * 0.25, crown.width() * 0.35);
    }
    // A filling on the middle tooth, and a little sensor noise.
    p.setBrush(QColor(150, 150, 155));
    p.drawEllipse(QPointF(w * 0.5, h * 0.62), w * 0.025, h * 0.03);
    // The painter is ended before the pixels are edited directly, so all of its drawing has
    // reached the image first.
    p.end();
    // The fixed seed gives the same noise on every call.
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); y += 3) {
        // The cast is valid because Format_RGB32 stores each pixel as a single 32-bit QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3) {
            // bounded(9) yields 0..8, so each channel shifts by between -4 and +4, and only every
            // third pixel of every third row is changed.
            const int n = int(random.bounded(9)) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

}  // namespace orvex::test
