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

} // namespace tarnelo
