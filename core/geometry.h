#pragma once

// Window placement arithmetic. Both windows open centred on the whole primary
// screen by their outer (frame-inclusive) rectangle, never clamped onto it.

#include <QRect>

namespace tarnelo {

// Truncates toward zero, so a window wider than the screen gets a negative edge.
constexpr int centredOrigin(int screenLength, int windowLength)
{
    return (screenLength - windowLength) / 2;
}

QRect centredOuterRect(int screenWidth, int screenHeight, int width, int height);

// Device pixels (X11's count) as Qt counts them at scale factor `scale`,
// rounded to the nearest; halves round away from zero.
int deviceToQt(int devicePixels, double scale);

// The tallest the browser window is ever made. Window coordinates are signed
// 16-bit numbers in the X protocol (as they were in the window system the
// program was first written for), so a window much taller than 32767 could not
// be placed or drawn; the fixed limit sits a little below that, and every
// larger request is brought down to it.
inline constexpr int maximumBrowserHeight = 32627;

constexpr int clampBrowserHeight(int height)
{
    return height < 0 ? 0 : (height > maximumBrowserHeight ? maximumBrowserHeight : height);
}

// A window's caption bar and frame edges take at least this many rows of its
// outer height. The browser window's action buttons lie just below the client
// area of its first height by that count, and come into view only when the
// window is made taller.
inline constexpr int leastFrameHeight = 4;

// The part of a control (its rectangle in client coordinates) that may show in
// a window of `outerHeight`, in the control's own coordinates; empty when none.
// Where the manager draws a thinner frame than that, or none, the client area
// is taller than the window's controls count on: the rows the least frame would
// take stay clear.
QRect visiblePartOfControl(const QRect &control, int outerHeight);

} // namespace tarnelo
