#pragma once

// One way to build a window from its definition (resources/windowdefinitions.h):
// its frame and place, its controls, its keys and its background. Both windows
// are built with these four and nothing else.

#include <QList>

#include <functional>

class QPainter;
class QRect;
class QWidget;

namespace tarnelo {
struct ControlDefinition;
struct WindowDefinition;
} // namespace tarnelo

namespace tarnelo::windowing {

class WindowPlacer;

// Destroyed when closed; the definition's caption and frame buttons, the one
// font, centred by its outer size; still hidden. It paints all of its
// background itself (see paintBackground). Returns the window's placer (see
// placeCentred).
WindowPlacer *prepareWindow(QWidget *window, const WindowDefinition &design);

// Makes a control of a kind other than a push button (the labels, the web box)
// as a child of `window`.
using ControlMaker = std::function<QWidget *(const ControlDefinition &control, QWidget *window)>;

// Creates the definition's controls in its order, so Qt stacks them as
// designed (a later sibling above an earlier one): push buttons here, never a
// default button, and every other kind by `makeControl`; each named by its
// designed name, at its rectangle and shown. Returns those that take the focus,
// in the same order: the window's tab stops.
QList<QWidget *> createControls(QWidget *window, const WindowDefinition &design, const ControlMaker &makeControl);

// Esc closes the window; Tab and Shift+Tab move the focus to the next or the
// previous tab stop, round (from elsewhere to the first or the last). None of
// the three reaches a control, nor a page inside the window. A key is the
// window's when the focus is inside it or, with the focus nowhere, when it is
// sent to the window or one of its controls. Watches the whole application,
// since a web view hands the focus to internal widgets that its engine
// replaces at will; ends with the window.
void handleWindowKeys(QWidget *window, QList<QWidget *> tabStops);

// Fills `area` with the windows' background colour.
void paintBackground(QPainter &painter, const QRect &area);

} // namespace tarnelo::windowing
