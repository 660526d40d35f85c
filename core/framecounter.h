#pragma once

// The extended frame counter of the frame-sync protocol of compositing
// managers: the second counter a window lists in _NET_WM_SYNC_REQUEST_COUNTER,
// beside Qt's basic one. Its value says where the window's drawing stands: odd
// while a frame is being drawn, the next even value once that frame is drawn.
// A manager that reads it (mutter, metacity) takes nothing new of the window
// onto the screen in between. The windows use it for their first frame only
// (platform/x11window.h speaks the protocol); here are its values and whether a
// window can hold one, without X.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnelo {

class FrameCounter
{
public:
    enum class State { Drawing, Drawn };

    // A SYNC counter's value as the protocol carries it: a signed 64-bit number
    // in a high and a low half.
    struct Halves {
        std::int32_t hi = 0;
        std::uint32_t lo = 0;
        friend bool operator==(const Halves &, const Halves &) = default;
    };

    explicit FrameCounter(std::int64_t value) : m_value(value) {}
    // What a new counter starts at: the window's first frame, being drawn.
    static FrameCounter firstFrame() { return FrameCounter(1); }

    std::int64_t value() const { return m_value; }
    Halves halves() const;
    State state() const;
    // The frame being drawn is done; a drawn frame stays as it is.
    FrameCounter drawn() const;

    // Qt's basic counter, when the window can hold an extended one beside it:
    // the server has the SYNC extension and the window's property lists Qt's
    // counter (not None) first. Otherwise Qt takes no part in the protocol for
    // the window, and the window gets no extended counter either.
    static std::optional<std::uint32_t> basicCounter(bool syncPresent, const std::vector<std::uint32_t> &listed);
    // The property's value with the extended counter: the basic one first.
    static std::array<std::uint32_t, 2> listing(std::uint32_t basic, std::uint32_t extended);

private:
    std::int64_t m_value;
};

} // namespace tarnelo
