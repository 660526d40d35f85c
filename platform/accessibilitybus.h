#pragma once

// What the session bus's accessibility service (org.a11y.Bus, at-spi2-core's
// bus launcher) says of assistive technologies: the two properties of
// org.a11y.Status that Qt's own bridge reads to decide whether it is on.

#include <chrono>

namespace tarnelo::accessibility {

struct AssistiveStatus {
    bool isEnabled = false;
    bool screenReaderEnabled = false;
};

// Asked on the session bus that Qt uses, waiting at most `timeout`. Both false
// when there is no session bus (one is never started for the question), no
// accessibility service runs on it (none is started either: only a running
// one answers), or no answer came in time.
AssistiveStatus readAssistiveStatus(std::chrono::milliseconds timeout);

} // namespace tarnelo::accessibility
