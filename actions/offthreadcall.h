#pragma once

// A blocking call that must not freeze the windows: `job` runs on a worker
// thread while the user-interface thread dispatches events and waits for it.
//
// Meanwhile the windows repaint and answer the window manager, and a close
// request is served (closing the launcher ends the process from in here); the
// user's input is held (see InputHold) and dispatched after the call, so no
// click or key handler of the program runs inside it. The thread sleeps until
// an event or the job's end wakes it.
//
// `job` must touch no Qt object: everything it shares with the caller is
// handed over when the thread starts and handed back when it has ended. An
// exception from `job` comes out of runOffUiThread.

#include <functional>

namespace tarnelo {

void runOffUiThread(const std::function<void()> &job);

} // namespace tarnelo
