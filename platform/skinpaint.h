#pragma once

// Painting helpers shared by the skin's drawing of push buttons
// (skinbuttons.cpp) and of the other standard controls (skincontrols.cpp).

#include <QColor>
#include <QLinearGradient>
#include <QRect>
#include <QRectF>
#include <QRgb>

namespace tarnelo::skinpaint {

inline constexpr qreal kButtonRadius = 3;

inline QColor colour(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}

inline QLinearGradient vertical(const QRect &rect, QRgb top, QRgb bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colour(top));
    gradient.setColorAt(1, colour(bottom));
    return gradient;
}

// The outline runs through pixel centres so that straight edges stay one crisp pixel.
inline QRectF outlineOf(const QRect &rect)
{
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

} // namespace tarnelo::skinpaint
