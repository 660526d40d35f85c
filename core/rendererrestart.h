#pragma once

// What to do when the process that draws the page ends: reload the page at
// once, unless the last reload was so recent that reloading again could only
// repeat the failure; then the view shows a page of the program's own that
// says so and lets the user reload by hand. Nothing reloads in a loop.

#include <cstdint>
#include <optional>

namespace tarnelo {

enum class RendererEnd { Normal, Abnormal };
enum class AfterRendererEnd { Nothing, Reload, ShowStoppedPage };

// A reload that ends again within this long counts as failed.
inline constexpr std::int64_t rendererRetryWindowMs = 10000;

class RendererRestart
{
public:
    // `nowMs` is a monotonic clock. A Reload answer counts as the reload.
    AfterRendererEnd ended(RendererEnd end, std::int64_t nowMs);

private:
    std::optional<std::int64_t> m_lastReloadMs;
};

} // namespace tarnelo
