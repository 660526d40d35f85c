/*
 * Reads the steady clock in milliseconds, both whole and as a wrapping 32-bit tick.
 */
#include "core/tickcount.h"

#include <chrono>

namespace tarnelo {

std::int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t tickCount()
{
    return static_cast<std::uint32_t>(monotonicMs());
}

} // namespace tarnelo
