#pragma once

// Asked before the web engine starts: will it refuse to start for want of its
// sandbox (see core/enginesandbox.h)? If it would, the engine would end the
// whole program; instead this says why and what to do, in a box captioned with
// the program's name and in one line on stderr, and the caller leaves the
// engine unstarted, so the launcher keeps working. It never switches the
// sandbox off.

namespace tarnelo {

// True when the engine may be started; false after the refusal was shown.
bool webEngineSandboxCanStart();

} // namespace tarnelo
