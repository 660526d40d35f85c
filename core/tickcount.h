#pragma once

// The monotonic millisecond clock: in full, and as a 32-bit tick count that
// wraps about every 49.7 days, with the elapsed time between two readings
// taken modulo 2^32 so a wrap does no harm.

#include <cstdint>

namespace tarnelo {

// Milliseconds of the steady clock, from an unspecified start; never goes back.
std::int64_t monotonicMs();

std::uint32_t tickCount();

constexpr std::uint32_t ticksBetween(std::uint32_t start, std::uint32_t now)
{
    return now - start; // unsigned arithmetic wraps modulo 2^32
}

} // namespace tarnelo
