#pragma once

namespace velmora {

// The keys every window of the program answers alike, whatever its controls do on
// their own (installed once for the whole application by applyWindowLook):
// - Tab and Shift+Tab, also with Ctrl, leave a table or list at once, from the view
//   or from a cell editor open in it (the editor keeps what was typed), for the
//   control before or after it; inside a table the arrow keys move between cells.
// - A label with a link is one stop of Tab and Shift+Tab; Enter follows its link.
// - Enter or Return on a push button with the focus presses it; held down, it
//   presses once.
// - Enter in a table or in an open cell editor belongs to the table (editing a cell,
//   checking a message, opening a byte): it never reaches the window's default
//   button. In a list, or any other control, Enter presses the default button (the
//   dialog's OK).
void installKeyboardPaths();

}  // namespace velmora
