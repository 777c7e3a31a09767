#pragma once

#include <QString>

namespace orvex {

// A code written into the seven boxes of a printed form: "| 1 | 2 | 3 |    |    |    |    |".
// Characters past the seventh are dropped.
QString FormatCodeBoxes(const QString&);

}  // namespace orvex
