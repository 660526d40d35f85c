/*
 * Decides, from the process ids and the engine's environment and switches, whether the engine's
 * sandbox would refuse to start in this process.
 */
#include "core/enginesandbox.h"

#include "core/engineswitches.h"

namespace tarnelo {

SandboxRefusal sandboxRefusal(const EngineStart &start)
{
    // A switched-off sandbox outweighs every id check, so root with --no-sandbox still gives None.
    if (start.disableSandboxSet || hasEngineSwitch(engineSwitches(start.chromiumFlags, start.arguments), u"no-sandbox"))
        return SandboxRefusal::None;
    const ProcessIds &ids = start.ids;
    const bool sameUids = ids.realUid == ids.effectiveUid && ids.realUid == ids.savedUid;
    const bool sameGids = ids.realGid == ids.effectiveGid && ids.realGid == ids.savedGid;
    if (!sameUids || !sameGids)
        return SandboxRefusal::MixedIds;
    return ids.realUid == 0 ? SandboxRefusal::Root : SandboxRefusal::None;
}

} // namespace tarnelo
