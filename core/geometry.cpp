/*
 * Pixel arithmetic for centring windows, for scaling device pixels and for how much of a control
 * shows.
 */
#include "core/geometry.h"

#include <cmath>

namespace tarnelo {

QRect centredOuterRect(int screenWidth, int screenHeight, int width, int height)
{
    return QRect(centredOrigin(screenWidth, width), centredOrigin(screenHeight, height), width, height);
}

int deviceToQt(int devicePixels, double scale)
{
    return int(std::lround(devicePixels / scale));
}

QRect visiblePartOfControl(const QRect &control, int outerHeight)
{
    // Rows from clearFrom down stay clear: a control at y 690, 30 high, in an outer height of 700
    // gives clearFrom 696 and returns (0,0,w,6).
    const int clearFrom = outerHeight - leastFrameHeight;
    const QRect shown = control.intersected(QRect(control.x(), control.y(), control.width(), clearFrom - control.y()));
    return shown.translated(-control.topLeft());
}

} // namespace tarnelo
