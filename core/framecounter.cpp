#include "core/framecounter.h"

namespace tarnelo {

FrameCounter::Halves FrameCounter::halves() const
{
    const auto bits = static_cast<std::uint64_t>(m_value);
    return {static_cast<std::int32_t>(bits >> 32), static_cast<std::uint32_t>(bits)};
}

FrameCounter::State FrameCounter::state() const
{
    // The low bit, so that a negative odd value counts as odd too.
    return (static_cast<std::uint64_t>(m_value) & 1) != 0 ? State::Drawing : State::Drawn;
}

FrameCounter FrameCounter::drawn() const
{
    // Counted without sign, so the last value wraps round instead of overflowing.
    const auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_value) + 1);
    return state() == State::Drawing ? FrameCounter(next) : *this;
}

std::optional<std::uint32_t> FrameCounter::basicCounter(bool syncPresent, const std::vector<std::uint32_t> &listed)
{
    constexpr std::uint32_t none = 0;
    if (!syncPresent || listed.empty() || listed.front() == none)
        return std::nullopt;
    return listed.front();
}

std::array<std::uint32_t, 2> FrameCounter::listing(std::uint32_t basic, std::uint32_t extended)
{
    return {basic, extended};
}

} // namespace tarnelo
