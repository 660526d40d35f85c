#pragma once

// How many of a page's new-window requests go to the desktop: a few at once,
// then one per interval. Every request handed over starts a desktop browser
// process, and a page that calls window.open in a loop must not start hundreds.

#include <cstdint>

namespace tarnelo {

class HandoffGate
{
public:
    // `burst` at once (at least 1), then one more for every `intervalMs` waited.
    HandoffGate(int burst, std::int64_t intervalMs);

    // True when a request at `nowMs` (a monotonic clock) may be handed over; it
    // then counts against the allowance.
    bool admit(std::int64_t nowMs);

private:
    int m_burst;
    std::int64_t m_intervalMs;
    int m_left;
    std::int64_t m_since = 0; // when the allowance last grew
    bool m_started = false;
};

} // namespace tarnelo
