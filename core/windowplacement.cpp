#include "core/windowplacement.h"

#include "core/geometry.h"

#include <algorithm>
#include <cmath>

namespace tarnelo {
namespace {

// X sizes are 16-bit; a window is at least one pixel.
constexpr int largestClientLength = 32767;

int clientLength(int outer, int frame)
{
    return std::clamp(outer - frame, 1, largestClientLength);
}

} // namespace

PixelRect outerOf(const PixelRect &client, const FrameExtents &frame)
{
    return {client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
}

int scaledLength(int length, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    return int(std::lround(length * scale));
}

PixelRect centredDeviceRect(int screenWidth, int screenHeight, int width, int height, double scale)
{
    const QRect r
        = centredOuterRect(screenWidth, screenHeight, scaledLength(width, scale), scaledLength(height, scale));
    return {r.x(), r.y(), r.width(), r.height()};
}

PlacementRequest WindowPlacement::start(const PixelRect &outer, std::optional<FrameExtents> frame)
{
    m_width = outer.width;
    m_height = outer.height;
    m_frame = frame;
    m_client.reset();
    m_corner = Corner{outer.x, outer.y};
    m_state = State::Placing;
    m_attempts = 1;
    ++m_requests;
    m_asked = true;
    return requestAt(outer.x, outer.y);
}

std::optional<PlacementRequest> WindowPlacement::setOuterHeight(int height)
{
    m_height = height;
    // A corner not reached yet stays the goal; else the window's own stays.
    if (!m_corner && m_client) {
        const PixelRect outer = outerOf(*m_client, m_frame.value_or(FrameExtents{}));
        m_corner = Corner{outer.x, outer.y};
    }
    beginChange(false);
    if (!m_corner)
        return {}; // asked for once the window is first seen
    return ask(requestAt(m_corner->x, m_corner->y));
}

void WindowPlacement::frameSeen(const FrameExtents &frame)
{
    if (m_frame == frame)
        return;
    // Keep the outer rectangle where it was meant to be or where it rested.
    if (!m_corner && m_client) {
        const PixelRect outer = outerOf(*m_client, m_frame.value_or(FrameExtents{}));
        m_corner = Corner{outer.x, outer.y};
    }
    m_frame = frame;
    beginChange(true);
}

void WindowPlacement::shown()
{
    if (m_state == State::Placing)
        m_asked = false;
}

void WindowPlacement::configureSeen(const PixelRect &client)
{
    m_client = client;
}

std::optional<PlacementRequest> WindowPlacement::next()
{
    if (!m_client || (m_state == State::GaveUp && m_changes >= changesPerWindow))
        return {};
    if (m_state != State::Placing) {
        if (m_restingClient == m_client)
            return {};
        // Changed from outside. A move is the user's or the manager's and
        // stays. A resize is undone whole: the size, and the place the window
        // had, which the manager may have changed only to make room for the
        // new size (icewm grants another client's resize and moves the window
        // up, off its task bar).
        const bool resized = m_restingClient
            && (m_restingClient->width != m_client->width || m_restingClient->height != m_client->height);
        m_corner.reset();
        if (resized) {
            const PixelRect before = outerOf(*m_restingClient, m_frame.value_or(FrameExtents{}));
            m_corner = Corner{before.x, before.y};
        }
        beginChange(true);
        if (m_state == State::GaveUp)
            return {};
    }
    const PixelRect outer = outerOf(*m_client, m_frame.value_or(FrameExtents{}));
    if (m_corner && (outer.x != m_corner->x || outer.y != m_corner->y) && m_asked && m_frame) {
        // Asked, and the manager put the window elsewhere: its decision.
        m_corner.reset();
    }
    const PlacementRequest wanted = m_corner ? requestAt(m_corner->x, m_corner->y) : requestAt(outer.x, outer.y);
    const bool sizeRight = m_client->width == wanted.clientWidth && m_client->height == wanted.clientHeight;
    const bool cornerRight = m_client->x == wanted.clientX && m_client->y == wanted.clientY;
    if (sizeRight && cornerRight) {
        rest(State::Settled);
        return {};
    }
    return ask(wanted);
}

void RequestAnswers::asked(const PlacementRequest &request)
{
    m_pending.push_back({request.clientWidth, request.clientHeight});
}

bool RequestAnswers::answersLatest(int width, int height)
{
    const Size seen{width, height};
    if (!m_pending.empty() && seen != m_pending.back()
        && std::find(m_pending.begin(), m_pending.end(), seen) != m_pending.end())
        return false;
    m_pending.clear();
    return true;
}

PlacementRequest WindowPlacement::requestAt(int outerX, int outerY) const
{
    const FrameExtents frame = m_frame.value_or(FrameExtents{});
    return {outerX + frame.left, outerY + frame.top, clientLength(m_width, frame.left + frame.right),
            clientLength(m_height, frame.top + frame.bottom)};
}

std::optional<PlacementRequest> WindowPlacement::ask(const PlacementRequest &request)
{
    if (m_attempts >= attemptsPerChange) {
        rest(State::GaveUp);
        return {};
    }
    ++m_attempts;
    ++m_requests;
    m_asked = true;
    return request;
}

void WindowPlacement::beginChange(bool counted)
{
    m_attempts = 0;
    m_asked = false;
    if (counted && ++m_changes > changesPerWindow) {
        m_state = State::GaveUp;
        m_restingClient = m_client;
        return;
    }
    m_state = State::Placing;
}

void WindowPlacement::rest(State state)
{
    m_state = state;
    m_restingClient = m_client;
    m_corner.reset();
    m_asked = false;
}

} // namespace tarnelo
