#pragma once

// How a top-level window gets its outer (frame-inclusive) rectangle from an X11
// window manager, as pure decisions.
//
// The program can only ask: it names the client rectangle (static gravity: the
// frame goes around the client where it stands), and the window manager
// answers with a configure
// and, sooner or later or never, with the frame it drew (_NET_FRAME_EXTENTS).
// The frame may be known before mapping (openbox, xfwm4), only after it (kwin),
// change later (a title font) or never be reported. The manager may move the
// window elsewhere (mutter keeps the caption on screen) or resize it (icewm
// grants other clients' resize requests).
//
// WindowPlacement is fed what was seen and says what to ask for next. Its
// rules: the size is always brought back to the design; the design position is
// asked for, and whatever position the manager answers with is accepted once
// the frame is known; each change (start, new height, new frame, a move or
// resize from outside) gets at most attemptsPerChange requests, and a window
// follows at most changesPerWindow frame changes and changes from outside, so
// no manager can keep it busy. All lengths are device pixels, the units of X
// and of _NET_FRAME_EXTENTS.

#include <optional>
#include <vector>

namespace tarnelo {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const FrameExtents &, const FrameExtents &) = default;
};

PixelRect outerOf(const PixelRect &client, const FrameExtents &frame);

// What to ask the window manager for: the client rectangle, in root
// coordinates, that gives the wanted outer rectangle with the frame known.
struct PlacementRequest {
    int clientX = 0;
    int clientY = 0;
    int clientWidth = 1;
    int clientHeight = 1;
    friend bool operator==(const PlacementRequest &, const PlacementRequest &) = default;
};

// A design length at Qt's scale factor, in device pixels.
int scaledLength(int length, double scale);

// The design's outer size scaled by `scale`, centred on the whole screen (all
// device pixels) with truncating division and not clamped onto it. A scale that
// is not a positive number counts as 1.
PixelRect centredDeviceRect(int screenWidth, int screenHeight, int width, int height, double scale);

// Which configure answers the latest request. X numbers each event with the
// last of our requests that the server had read when the event was made, so a
// manager's late answer to an earlier request (a busy one answers in seconds)
// can carry a number past the latest request's. Such an answer still has the
// size that earlier request asked for; an answer in any other size is the
// manager's answer to the latest one.
class RequestAnswers
{
public:
    void asked(const PlacementRequest &request);
    // A configure of the client to `width` x `height`, made after the server
    // read the latest request: whether it answers that request. Once it does,
    // the earlier requests count as answered too.
    bool answersLatest(int width, int height);

private:
    struct Size {
        int width;
        int height;
        friend bool operator==(const Size &, const Size &) = default;
    };
    // Asked for and not yet answered, the latest last.
    std::vector<Size> m_pending;
};

class WindowPlacement
{
public:
    static constexpr int attemptsPerChange = 3;
    static constexpr int changesPerWindow = 16;

    enum class State { Placing, Settled, GaveUp };

    // The first request: `outer` wanted, with the frame if the manager has
    // already said which it will be.
    PlacementRequest start(const PixelRect &outer, std::optional<FrameExtents> frame);

    // A new outer height; the top-left corner stays where the window was last
    // seen, or where it is still being taken.
    std::optional<PlacementRequest> setOuterHeight(int height);

    // The toolkit has just mapped the window: the manager placed it by the
    // toolkit's own hints, rounded to its scaled units, so the position it
    // shows next is not yet the manager's answer to a request.
    void shown();

    // The frame the manager reported or that could be measured.
    void frameSeen(const FrameExtents &frame);
    // The client rectangle the window has now (root coordinates).
    void configureSeen(const PixelRect &client);

    // Called once the window has been quiet for a moment: what to ask for
    // now, if anything. Counts the request it returns.
    std::optional<PlacementRequest> next();

    State state() const { return m_state; }
    // Whether the window may be seen: it rests, with the frame it was placed
    // by known. Until then a user would see a size or a place that is still
    // to change.
    bool readyToShow() const { return m_state != State::Placing && m_frame.has_value(); }
    int requestsMade() const { return m_requests; }

private:
    PlacementRequest requestAt(int outerX, int outerY) const;
    std::optional<PlacementRequest> ask(const PlacementRequest &request);
    void beginChange(bool counted);
    void rest(State state);

    int m_width = 0;
    int m_height = 0;
    std::optional<FrameExtents> m_frame;
    std::optional<PixelRect> m_client;
    // The outer top-left corner still to be reached; empty once the manager's
    // answer has been accepted.
    struct Corner {
        int x;
        int y;
    };
    std::optional<Corner> m_corner;
    // Where the window rested when placing last stopped: a configure that
    // differs from it is a change from outside.
    std::optional<PixelRect> m_restingClient;
    State m_state = State::Placing;
    bool m_asked = false;
    int m_attempts = 0;
    int m_changes = 0;
    int m_requests = 0;
};

} // namespace tarnelo
