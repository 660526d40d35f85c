#pragma once

// A blocking call that must not freeze the windows: the job runs on a worker
// thread while the user-interface thread dispatches events and waits for it.
//
// Meanwhile the windows repaint and answer the window manager, and a close
// request is served (closing the launcher ends the process from in here); the
// user's input is held (see InputHold) and dispatched after the call, so no
// click or key handler of the program runs inside it. The thread sleeps until
// an event or the job's end wakes it.
//
// One worker thread serves all the calls of its owner, one at a time: it is
// started by the first call and then sleeps between jobs, because a thread
// made anew for every call is scheduled late on a busy machine (tens of
// milliseconds between an answer and the next request were seen).
//
// A job must touch no Qt object: everything it shares with the caller is
// handed over when it starts and handed back when it has ended. An exception
// from a job comes out of run().

#include <functional>
#include <memory>
#include <thread>

namespace tarnelo {

class WorkerThread
{
public:
    WorkerThread();
    // Joins the thread; one still in a job (the program ending from inside
    // run()) is left to finish on its own, with the state it needs.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs `job` on the worker and returns once it has ended; runs it right
    // here, blocking, when no thread can be had.
    void run(const std::function<void()> &job);

private:
    struct Shared;
    bool startThread();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace tarnelo
