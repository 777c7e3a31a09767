#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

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

// Marks the column under x on one jaw of a pair and clears the other; returns that column (1–16).
int MarkJawColumn(JawPicture* upper, JawPicture* lower, bool onLower, int x);

// The two tooth dialogs' jaws: both jaws and the legend under each other in `layout`, centred; the
// mouse marks the column it is over, and a click marks it and adds its tooth to `teeth` (which may be
// created after this call), the caret at the end.
struct JawPair {
    JawPicture* upper = nullptr;
    JawPicture* lower = nullptr;
    JawLegend* legend = nullptr;
};
JawPair AddJawPair(QWidget* owner, QVBoxLayout* layout, QLineEdit* const& teeth);
void ClickJawPair(const JawPair& jaws, QLineEdit* teeth, bool onLower, int x);

}  // namespace orvex
