#pragma once

class QWidget;

namespace orvex {

class Context;

// F10 ends the program from this window: a dialog is rejected (another window closed), then the
// program ends. The key is taken as the window's own key handler would take it: when no field of the
// window used it first.
void AddEndProgramKey(QWidget* window, Context& ctx);

}  // namespace orvex
