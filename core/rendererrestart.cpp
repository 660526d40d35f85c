#include "core/rendererrestart.h"

namespace tarnelo {

AfterRendererEnd RendererRestart::ended(RendererEnd end, std::int64_t nowMs)
{
    // A renderer that ended normally was let go by the engine itself.
    if (end == RendererEnd::Normal)
        return AfterRendererEnd::Nothing;
    if (m_lastReloadMs && nowMs - *m_lastReloadMs < rendererRetryWindowMs) {
        // The next end after the user's own reload may be retried again.
        m_lastReloadMs.reset();
        return AfterRendererEnd::ShowStoppedPage;
    }
    m_lastReloadMs = nowMs;
    return AfterRendererEnd::Reload;
}

} // namespace tarnelo
