#include "actions/workerthread.h"

#include "actions/inputhold.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace tarnelo {

// What the two threads share, for as long as either of them uses it. The
// worker's word that a job has ended is one write to an eventfd, watched on
// the user-interface thread, so the worker touches nothing of Qt. That write is
// the only sign of the end: the waiting thread reads it away and knows, so no
// count is ever left over for the next job's wait.
struct WorkerThread::Shared {
    Shared() : endFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Shared()
    {
        if (endFd >= 0)
            ::close(endFd);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    void serve();
    // Takes the end of the job away, when it has come.
    bool takeEnd() const;

    const int endFd;
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job; // set while a job is asked for or runs
    bool stop = false;
    std::exception_ptr failure;
};

void WorkerThread::Shared::serve()
{
    for (;;) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stop || job; });
        if (!job)
            return;
        const std::function<void()> current = job;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            current();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure = thrown;
        job = nullptr;
        lock.unlock();
        while (::eventfd_write(endFd, 1) != 0 && errno == EINTR) {
        }
    }
}

bool WorkerThread::Shared::takeEnd() const
{
    eventfd_t count = 0;
    for (;;) {
        if (::eventfd_read(endFd, &count) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

WorkerThread::WorkerThread() : m_shared(std::make_shared<Shared>())
{
}

WorkerThread::~WorkerThread()
{
    if (!m_thread.joinable())
        return;
    bool busy = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        busy = static_cast<bool>(m_shared->job);
    }
    m_shared->wake.notify_one();
    if (busy)
        m_thread.detach(); // it holds its own share of the state
    else
        m_thread.join();
}

bool WorkerThread::startThread()
{
    if (m_thread.joinable())
        return true;
    if (m_shared->endFd < 0 || !QCoreApplication::instance())
        return false;
    try {
        m_thread = std::thread([shared = m_shared] { shared->serve(); });
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

void WorkerThread::run(const std::function<void()> &job)
{
    if (!startThread()) {
        job(); // no thread to be had (no application, no eventfd): the call blocks right here
        return;
    }
    // Its own share: the events dispatched below may destroy this object (the
    // owner gone with its window), and the wait must still find the state.
    const std::shared_ptr<Shared> shared = m_shared;
    {
        const std::lock_guard lock(shared->mutex);
        shared->job = job;
        shared->failure = nullptr;
    }
    shared->wake.notify_one();
    {
        // The notifier only wakes the thread; the read decides. A wake for any
        // other event finds nothing to read and sleeps again.
        const QSocketNotifier endWatch(shared->endFd, QSocketNotifier::Read);
        const InputHold hold;
        while (!shared->takeEnd())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } // the held input is posted back here, to be dispatched by the caller's next wait
    std::exception_ptr failure;
    {
        const std::lock_guard lock(shared->mutex);
        failure = std::exchange(shared->failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tarnelo
