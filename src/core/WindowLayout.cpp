#include "core/WindowLayout.h"

#include <QSettings>
#include <algorithm>

#include "core/Paths.h"

namespace orvex {
namespace {

QString LayoutFile() {
    return LocalConfigFolder() + QStringLiteral("layout.ini");
}

}  // namespace

int ReadLayoutSize(const QString& key, int fallback) {
    const QSettings layout(LayoutFile(), QSettings::IniFormat);
    bool ok = false;
    const int value = layout.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

void WriteLayoutSize(const QString& key, int value) {
    // Losing a pane's width is no reason to trouble the user: a failed write is left unreported.
    QSettings layout(LayoutFile(), QSettings::IniFormat);
    layout.setValue(key, value);
    layout.sync();
}

namespace {

// The start of a span of `length` inside [first, first + room): as near `wanted` as it fits.
int Inside(int wanted, int length, int first, int room) {
    return std::max(first, std::min(wanted, first + room - length));
}

}  // namespace

PairPlacement PlaceDialogWithFormula(const QSize& dialog, const QSize& formula, const QRect& area) {
    const auto centred = [&area](int width) {
        return Inside(area.left() + (area.width() - width) / 2, width, area.left(), area.width());
    };
    if (dialog.height() + formula.height() <= area.height())
        return {{centred(dialog.width()), area.top()}, {centred(formula.width()), area.top() + dialog.height()}};
    if (dialog.width() + formula.width() <= area.width()) {
        const int left = centred(dialog.width() + formula.width());
        return {{left, area.top()}, {left + dialog.width(), area.top()}};
    }
    return {{area.left(), area.top()},
            {area.left() + area.width() - formula.width(), area.top() + area.height() - formula.height()}};
}

}  // namespace orvex
