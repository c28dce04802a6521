#pragma once

namespace velmora {

// Reports a top-level window that is a plain QWidget (the main window) to assistive
// tools as a window with its title. Qt gives such a widget the role of a client area,
// which screen readers announce as a "filler". Dialogs and message boxes keep their
// own roles. Safe to call more than once; takes effect for interfaces asked for after
// the first call.
void installWindowAccessibility();

}  // namespace velmora
