#pragma once

// The two windows as designed: caption, outer size, frame buttons and every
// control in creation order, one row each, holding all the program knows of it:
// its rectangle (relative to the client area; it may reach past it and is then
// clipped), its caption, for a gradient label its look, and for a push button
// what a click does. The code that builds each window, the click handlers and
// the tests read these tables and nothing else.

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

// What a click on a push button does. Guide: open the browser window at the
// button's page and write its notice. Reveal: open the browser window at the
// mobile log-in page and make it tall enough to show the action buttons.
// IconRequest (the browser window's action buttons): send the button's request
// seven times and show the last answer.
enum class ClickAction { None, Guide, Reveal, IconRequest };

struct ControlDefinition {
    const char *name = ""; // the designed name, also the widget's objectName
    ControlKind kind = ControlKind::PushButton;
    QRect rect;
    const char *caption = ""; // UTF-8
    const GradientLabelLook *look = nullptr; // gradient labels only
    ClickAction click = ClickAction::None;
    // ASCII, handed on exactly as stored: the page of a guide or reveal button,
    // the request of an icon request button.
    const char *address = "";
    const char *notice = ""; // UTF-8, guide buttons only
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

// The browser window's height once a reveal button has shown its action buttons.
inline constexpr int revealedBrowserHeight = 700;

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace tarnelo
