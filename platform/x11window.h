#pragma once

// The X11 protocol the window placer speaks, over Qt's own xcb connection:
// asking for frames, reading geometry, configuring a window and its size
// hints. Every call does nothing (or answers nothing) off X11. Lengths are in
// device pixels; windows and atoms are X ids.

#include "core/windowplacement.h"

#include <cstdint>
#include <optional>

namespace tarnelo::windowing::x11 {

// Whether the program talks to an X server at all.
bool available();

std::uint32_t atom(const char *name);

// Whether an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK).
bool windowManagerPresent();

// The frame the window manager reports in the window's `extentsAtom`
// (_NET_FRAME_EXTENTS), when it reports a plausible one.
std::optional<FrameExtents> reportedFrame(std::uint32_t window, std::uint32_t extentsAtom);

// Asks the window manager which frame it will give this unmapped window, when
// it says it answers such a question (kwin does not); waits briefly.
std::optional<FrameExtents> askFrameBeforeMapping(std::uint32_t window);

// The frame a reparenting window manager drew, measured from the window that
// holds the client: for managers that never set _NET_FRAME_EXTENTS.
std::optional<FrameExtents> measuredFrame(std::uint32_t window, const PixelRect &client);

// The window's own rectangle in root coordinates.
std::optional<PixelRect> clientRect(std::uint32_t window);

bool viewable(std::uint32_t window);

// What an xcb event (from a native event filter) says to the placer of
// `window`: whether it is a configure, map or reparent of the window or a
// change of its `extentsAtom`, and for a configure its full sequence number.
struct PlacementEvent {
    bool concerns = false;
    bool configure = false;
    std::uint32_t sequence = 0;
};
PlacementEvent placementEvent(const void *message, std::uint32_t window, std::uint32_t extentsAtom);

// Asks for the client rectangle, position and size together; answers the
// request's sequence number (0 off X11).
std::uint32_t configure(std::uint32_t window, const PixelRect &client);

// WM_NORMAL_HINTS for a window fixed at `client`.
void writeFixedSizeHints(std::uint32_t window, const PixelRect &client);

void flush();

// The root window's size, when there is an X server.
std::optional<PixelRect> rootRect();

} // namespace tarnelo::windowing::x11
