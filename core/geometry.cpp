#include "core/geometry.h"

namespace tarnelo {

QRect centredOuterRect(int screenWidth, int screenHeight, int width, int height)
{
    return QRect(centredOrigin(screenWidth, width), centredOrigin(screenHeight, height), width, height);
}

} // namespace tarnelo
