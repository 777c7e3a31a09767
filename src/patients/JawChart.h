#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;

namespace orvex {

inline constexpr int kJawWidth = 428;
inline constexpr double kJawColumn = 26.75;
inline constexpr int kJawHeight = 96;

// One jaw drawn as sixteen teeth: crowns towards the bite line, roots away from it; incisors narrow,
// canines pointed, premolars with one root, molars wide with two. The formula window and the tooth
// dialogs all draw their jaws with it.
class JawPicture : public QWidget {
public:
    JawPicture(bool lower, QWidget* parent);

    std::function<void(int x)> moved;                   // the mouse over column x (pixels)
    std::function<void(int x)> clicked;                 // a left click at x
    std::function<void(const QPoint& global)> menu;     // a right click
    int marker = 0;  // the column 1–16 under the mouse, 0 for none
    bool lower() const { return m_lower; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void DrawTooth(QPainter& p, double left, int fromCentre, bool selected);
    bool m_lower;
};

// The legend under a chart: one row of sixteen labels per legend line, each number under its tooth.
class JawLegend : public QWidget {
public:
    explicit JawLegend(QWidget* parent);
    // Shows the legend of the FORMULA_TYPE setting (read from the practice settings now).
    void ShowLegend();
    void ShowLegend(const QStringList& lines);
    const QStringList& lines() const { return m_lines; }

private:
    QList<QList<QLabel*>> m_labels;  // two rows of 16
    QList<QWidget*> m_rows;
    QStringList m_lines;
};

// The FORMULA_TYPE setting of the practice.
int FormulaType();

}  // namespace orvex
