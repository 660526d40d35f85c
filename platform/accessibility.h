#pragma once

// What screen readers (AT-SPI on X11) are told about the program's windows.
//
// Qt describes a widget by the first class in its hierarchy that it knows: a
// QLabel as a label named by its text, a QPushButton as a push button. The two
// windows are plain QWidgets, which Qt describes as nameless "fillers"; with
// this, every plain top-level QWidget is described as a window (a "frame")
// named by its caption, as a dialog or main window would be.

namespace tarnelo::accessibility {

// Once the QApplication exists (Qt installs its own descriptions with it, and
// the later one is asked first). Calling it again changes nothing.
void describeWindows();

} // namespace tarnelo::accessibility
