#pragma once

// The two windows as designed: caption, outer size, frame buttons and every
// control in creation order with its rectangle (relative to the client area; it
// may reach past it and is then clipped), its caption and, for a gradient label,
// its look. The code that builds each window reads these tables and nothing
// else.

#include "core/gradient.h"

#include <QRect>
#include <QString>

#include <array>
#include <span>

namespace tarnelo {

enum class ControlKind { PushButton, GradientLabel, NoticeLabel, WebBrowserBox };

// Whether a control of this kind takes the focus, and so is one of the
// window's tab stops; the labels never do.
constexpr bool takesFocus(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::WebBrowserBox;
}

// How a gradient label looks: three stops from top to bottom, its text colour
// and alignment, and whether the text is raised (a white copy drawn one pixel
// right and down first).
struct GradientLabelLook {
    std::array<Rgb, 3> stops;
    Rgb textColour;
    Qt::Alignment alignment;
    bool raised = false;
};

struct ControlDefinition {
    const char *name = ""; // the designed name, also the widget's objectName
    ControlKind kind = ControlKind::PushButton;
    QRect rect;
    const char *caption = ""; // UTF-8
    const GradientLabelLook *look = nullptr; // gradient labels only
};

struct WindowDefinition {
    const char *caption = ""; // UTF-8
    int outerWidth = 0;
    int outerHeight = 0;
    bool minimiseButton = false;
    std::span<const ControlDefinition> controls;
};

const WindowDefinition &launcherWindowDefinition();
const WindowDefinition &browserWindowDefinition();

// Looks up a control by its designed name; nullptr when the window has none.
const ControlDefinition *findControl(const WindowDefinition &window, const char *name);

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace tarnelo
