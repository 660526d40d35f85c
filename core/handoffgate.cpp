#include "core/handoffgate.h"

#include <algorithm>

namespace tarnelo {

HandoffGate::HandoffGate(int burst, std::int64_t intervalMs)
    : m_burst(std::max(burst, 1)), m_intervalMs(std::max<std::int64_t>(intervalMs, 1)), m_left(m_burst)
{
}

bool HandoffGate::admit(std::int64_t nowMs)
{
    if (!m_started || nowMs < m_since) {
        // The first request, or a clock that went back: count from here.
        m_started = true;
        m_since = nowMs;
    }
    const std::int64_t earned = (nowMs - m_since) / m_intervalMs;
    if (earned > 0) {
        m_left = int(std::min<std::int64_t>(m_burst, m_left + earned));
        // A full allowance earns nothing more until it is used.
        m_since = m_left == m_burst ? nowMs : m_since + earned * m_intervalMs;
    }
    if (m_left == 0)
        return false;
    if (m_left == m_burst)
        m_since = nowMs;
    --m_left;
    return true;
}

} // namespace tarnelo
