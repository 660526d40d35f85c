#pragma once

// The X11 protocol the window placer speaks, over Qt's own xcb connection:
// asking for frames, reading geometry, configuring a window and its size
// hints; and the name older managers read. Every call does nothing (or
// answers nothing) off X11. Lengths are in device pixels; windows and atoms
// are X ids.

#include "core/windowplacement.h"

#include <QString>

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
    // The client size a configure gave the window.
    int width = 0;
    int height = 0;
};
PlacementEvent placementEvent(const void *message, std::uint32_t window, std::uint32_t extentsAtom);

// Asks for the client rectangle, position and size together; answers the
// request's sequence number (0 off X11).
std::uint32_t configure(std::uint32_t window, const PixelRect &client);

// WM_NORMAL_HINTS for a window fixed at `client`, and Motif hints that offer
// neither resizing nor maximising it.
void writeFixedSizeHints(std::uint32_t window, const PixelRect &client);

void flush();

// Whether a compositing manager shows the window (_NET_WM_WINDOW_OPACITY):
// hidden, it draws nothing of it, frame included, while the window is mapped
// and placed; shown, it draws it as the window draws itself. A manager that
// does not composite draws every mapped window.
void setShownByCompositor(std::uint32_t window, bool shown);

// The first frame of a new window, in the frame-sync protocol of compositing
// managers (_NET_WM_SYNC_REQUEST_COUNTER's second, "extended" counter): a
// manager that reads it (mutter, metacity) takes nothing of the window's
// content onto the screen until the window says its frame is drawn, and then
// takes all of it. Without it, mutter (copying the window's content when told
// of a change, and only then clearing its record of changes) can take a copy
// just before the first paint and lose the news of the paint, so that the
// window stays black until it paints again.
//
// Gives the unmapped `window` its own counter beside Qt's basic one, set to "a
// frame is being drawn"; answers it (0 when there is none: no SYNC extension,
// or Qt does not take part in the protocol).
std::uint32_t beginFirstFrame(std::uint32_t window);
// The frame is drawn: what the window showed up to now goes to the screen.
void endFrame(std::uint32_t counter);
void destroyCounter(std::uint32_t counter);
// Whether an xcb event is a manager's report on a frame of `window`
// (_NET_WM_FRAME_DRAWN, _NET_WM_FRAME_TIMINGS, with their atoms), which
// nothing here needs.
bool isFrameReport(const void *message, std::uint32_t window, std::uint32_t drawnAtom, std::uint32_t timingsAtom);

// Writes the window's WM_NAME, the name that window managers and tools older
// than _NET_WM_NAME read: STRING, as the ICCCM has it, when Latin-1 holds
// `name`, else UTF8_STRING. Both read the same in any locale.
void writeName(std::uint32_t window, const QString &name);

// The root window's size, when there is an X server.
std::optional<PixelRect> rootRect();

} // namespace tarnelo::windowing::x11
