#pragma once

// The thin layer over Qt that both windows stand on: fixed top-level frames
// placed by their outer (frame-inclusive) rectangle, the application's one font
// and icon, and ending the process.
//
// On X11 the window manager owns the frame and reports it when it likes (before
// mapping, after, or never). A WindowPlacer (platform/windowplacer.h) belongs to each
// placed window and keeps its outer rectangle: every length of the design is
// scaled by Qt's scale factor and placed in device pixels.

#include <QIcon>
#include <QRect>
#include <QSize>

class QWidget;
class QFont;

namespace tarnelo::windowing {

class WindowPlacer;

// The whole primary screen, task bar included.
QSize primaryScreenSize();

// Caption, icon and a fixed frame without maximise; minimise only when asked.
void prepareTopLevel(QWidget *window, const QString &caption, bool minimiseButton);

// Places the hidden window, `outerSize` frame included, centred on the whole
// primary screen. Returns its placer, which the window owns and keeps: the
// window's code holds on to it, since the program and the web engine module
// each link their own copy of this layer.
WindowPlacer *placeCentred(QWidget *window, const QSize &outerSize);

// The placed window's outer height changes (a design length, scaled like every
// other); width and top-left corner stay, the window is neither activated nor
// raised.
void setOuterHeight(WindowPlacer &placer, int height);

// The placed window's rectangle, frame included, in Qt's units: the frame as
// the window manager reports or draws it (none when there is no window manager).
QRect outerRect(const WindowPlacer &placer);

// From now on, the WM_NAME of every top-level window of the application is
// written again after Qt writes it (before the window is shown, and when its
// caption changes), so that managers and tools that read WM_NAME see the
// caption in any locale (see x11::writeName). Call once, after the application
// exists.
void keepWindowNamesReadable();

// Opens a window that exists: restores it when minimised, else brings it to the
// front and activates it.
void restoreOrActivate(QWidget *window);

QIcon applicationIcon();

// The one font of every window and control: a sans font with Chinese glyphs at
// about 12 pixels (9 points at 96 dpi).
QFont defaultGuiFont();

// Ends the process with `exitCode`; nothing of the program runs afterwards.
[[noreturn]] void endProcess(int exitCode);

} // namespace tarnelo::windowing
