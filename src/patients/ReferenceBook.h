#pragma once

#include <QString>

namespace orvex {

// The reference book: firms or colleagues, by name.
QString ReferenceListSql(bool firms);

}  // namespace orvex
