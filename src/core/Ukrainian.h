#pragma once

namespace orvex {

// Makes the program speak Ukrainian throughout: the default locale (month and day names of every
// calendar, the first day of the week) and Qt's own Ukrainian translations of its standard dialogs,
// buttons and edit menus. Called once at start, before any window exists. False when Qt's
// translations are not installed, in which case Qt's standard texts stay English.
bool UseUkrainian();

}  // namespace orvex
