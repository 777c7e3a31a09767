/*
 * Draws the tooth dialogs' jaw charts and wires them to the mouse. JawPicture paints sixteen teeth
 * in 26.75-pixel columns and passes moves, left clicks and right clicks to whichever std::function
 * hooks its owner set, and JawLegend writes each legend line's numbers under the teeth. AddJawPair
 * joins two pictures and a legend, so hovering marks one column on one jaw and clears the other,
 * and a left click also appends that tooth to a line edit. FormulaType rereads the practice
 * setting on every call.
 */
#include "patients/JawChart.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/Paths.h"
#include "core/Settings.h"
#include "patients/Formula.h"
#include "patients/ToothChoice.h"

namespace orvex {

JawPicture::JawPicture(bool lower, QWidget* parent) : QWidget(parent), m_lower(lower) {
    setFixedSize(kJawWidth, kJawHeight);
    // Without tracking, move events would arrive only while a button is held, and the marker would
    // not follow the hovering mouse.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void JawPicture::mouseMoveEvent(QMouseEvent* event) {
    if (moved) moved(int(event->position().x()));
}

void JawPicture::mousePressEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    // A press reports the position first, so the marker is on the clicked column before the click
    // hook acts.
    if (moved) moved(x);
    if (event->button() == Qt::LeftButton && clicked) clicked(x);
    if (event->button() == Qt::RightButton && menu) menu(event->globalPosition().toPoint());
}

void JawPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xfb, 0xf6, 0xef));
    // The gum along the roots.
    const QRectF gum = m_lower ? QRectF(0, height() * 0.55, width(), height() * 0.45)
                               : QRectF(0, 0, width(), height() * 0.45);
    p.fillRect(gum, QColor(0xf2, 0xc4, 0xc4));

    for (int k = 0; k < 16; ++k) {
        const double left = k * kJawColumn;
        // The left half counts down towards the middle and the right half up from it: k 0 gives 7,
        // k 7 and k 8 give 0, k 15 gives 7.
        const int fromCentre = k < 8 ? 7 - k : k - 8;  // 0 central incisor … 7 third molar
        DrawTooth(p, left, fromCentre, k + 1 == marker);
    }
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
    p.drawLine(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height()));
}

void JawPicture::DrawTooth(QPainter& p, double left, int fromCentre, bool selected) {
    const double crownWidth = fromCentre <= 1 ? 17 : fromCentre == 2 ? 18 : fromCentre <= 4 ? 20 : 24;
    const double cx = left + kJawColumn / 2;
    const double h = height();
    // y grows away from the bite line: the crown near it, the root far from it.
    auto y = [&](double fromBite) { return m_lower ? fromBite : h - fromBite; };
    const double crown = fromCentre >= 5 ? 30 : 34;

    QPainterPath roots;
    const int rootCount = fromCentre >= 5 ? 2 : 1;
    const double rootLength = fromCentre == 2 ? 58 : 50;
    for (int r = 0; r < rootCount; ++r) {
        const double offset = rootCount == 1 ? 0 : (r == 0 ? -crownWidth / 4 : crownWidth / 4);
        const double half = rootCount == 1 ? crownWidth / 3 : crownWidth / 6;
        // Roots start 2 pixels inside the crown and are drawn first, so the crown painted over
        // them covers the joint.
        roots.moveTo(cx + offset - half, y(crown - 2));
        roots.lineTo(cx + offset, y(crown + rootLength - 12));
        roots.lineTo(cx + offset + half, y(crown - 2));
        roots.closeSubpath();
    }
    p.setPen(QPen(QColor(0x8a, 0x7a, 0x60), 1));
    p.setBrush(QColor(0xef, 0xe6, 0xd2));
    p.drawPath(roots);

    QPainterPath shape;
    const double top = y(4), bottom = y(crown);
    const QRectF box(cx - crownWidth / 2, std::min(top, bottom), crownWidth, std::abs(bottom - top));
    if (fromCentre == 2) {  // a canine narrows to a point at the bite
        const double tip = y(2);
        shape.moveTo(box.left(), y(crown));
        shape.lineTo(box.left() + 2, y(12));
        shape.lineTo(cx, tip);
        shape.lineTo(box.right() - 2, y(12));
        shape.lineTo(box.right(), y(crown));
        shape.closeSubpath();
    } else {
        shape.addRoundedRect(box, fromCentre <= 1 ? 3 : 6, fromCentre <= 1 ? 3 : 6);
    }
    p.setBrush(selected ? QColor(0xcf, 0xe3, 0xff) : QColor(Qt::white));
    p.setPen(QPen(selected ? QColor(0x1f, 0x5f, 0xbf) : QColor(0x70, 0x70, 0x70), selected ? 2 : 1));
    p.drawPath(shape);
    if (fromCentre >= 3) {  // cusps of premolars and molars
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
        p.drawLine(QPointF(cx, y(8)), QPointF(cx, y(crown - 8)));
    }
}

JawLegend::JawLegend(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (int r = 0; r < 2; ++r) {
        auto* row = new QWidget(this);
        row->setFixedSize(kJawWidth, 16);
        QList<QLabel*> labels;
        for (int k = 0; k < 16; ++k) {
            auto* label = new QLabel(row);
            label->setAlignment(Qt::AlignCenter);
            // Each label reaches 6 pixels past its column on both sides, so wider texts such as
            // 5(V) still fit centred over the tooth.
            label->setGeometry(int(k * kJawColumn) - 6, 0, int(kJawColumn) + 12, 16);
            label->setStyleSheet(QStringLiteral("color: #404040; font-size: 9px;"));
            labels.append(label);
        }
        m_labels.append(labels);
        m_rows.append(row);
        v->addWidget(row, 0, Qt::AlignHCenter);
    }
}

int FormulaType() {
    return GetSettingInt(QStringLiteral("FORMULA_TYPE"),
                         ReadSettingsGroup(PracticeSettingsPath(), QStringLiteral("FORMULA_TYPE;")));
}

int MarkJawColumn(JawPicture* upper, JawPicture* lower, bool onLower, int x) {
    const int column = ToothColumnAt(x);
    // Only the jaw under the mouse keeps a marker; both repaint so the other jaw's old marker
    // disappears.
    upper->marker = onLower ? 0 : column;
    lower->marker = onLower ? column : 0;
    upper->update();
    lower->update();
    return column;
}

JawPair AddJawPair(QWidget* owner, QVBoxLayout* layout, QLineEdit* const& teeth) {
    JawPair jaws{new JawPicture(false, owner), new JawPicture(true, owner), new JawLegend(owner)};
    layout->addWidget(jaws.upper, 0, Qt::AlignHCenter);
    layout->addWidget(jaws.lower, 0, Qt::AlignHCenter);
    layout->addWidget(jaws.legend, 0, Qt::AlignHCenter);
    for (JawPicture* jaw : {jaws.upper, jaws.lower}) {
        const bool onLower = jaw == jaws.lower;
        // The lambdas copy the three pointers, but teeth is captured as a reference to the
        // caller's pointer and read at click time, so that pointer variable must outlive the jaws.
        jaw->moved = [jaws, onLower](int x) { MarkJawColumn(jaws.upper, jaws.lower, onLower, x); };
        jaw->clicked = [jaws, &teeth, onLower](int x) { ClickJawPair(jaws, teeth, onLower, x); };
    }
    return jaws;
}

void ClickJawPair(const JawPair& jaws, QLineEdit* teeth, bool onLower, int x) {
    const int column = MarkJawColumn(jaws.upper, jaws.lower, onLower, x);
    // The tooth text is built from this jaw and column for the formula type read now, and AddTooth
    // merges it into the current text.
    teeth->setText(AddTooth(teeth->text(), ToothText(FormulaType(), onLower, column)));
    teeth->setCursorPosition(int(teeth->text().size()));
}

void JawLegend::ShowLegend() {
    ShowLegend(FormulaLegend(FormulaType()));
}

void JawLegend::ShowLegend(const QStringList& lines) {
    m_lines = lines;
    // A token is a number with an optional Roman numeral in brackets, so 4(IV)3(III), written
    // without a space, still splits into two labels; numbers.value gives empty text for columns a
    // shorter line does not reach.
    static const QRegularExpression tooth(QStringLiteral("\\d+(\\([IVX]+\\))?"));
    for (int r = 0; r < m_labels.size(); ++r) {
        QStringList numbers;
        for (auto it = tooth.globalMatch(lines.value(r)); it.hasNext();) numbers << it.next().captured();
        for (int k = 0; k < 16; ++k) m_labels[r][k]->setText(numbers.value(k));
        // A row without a legend line is hidden: type 1 has two lines and every other type one, so
        // there the second row hides.
        m_rows[r]->setVisible(r < lines.size());
    }
}

}  // namespace orvex
