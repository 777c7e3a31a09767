#pragma once

#include <QString>

namespace orvex {

// Sizes the user gave the windows' panes (the card file's list width), kept per workstation in
// config/layout.ini between runs. A missing or unreadable value reads as the fallback.
int ReadLayoutSize(const QString& key, int fallback);
void WriteLayoutSize(const QString& key, int value);

}  // namespace orvex
