#include "actions/offthreadcall.h"

#include "actions/inputhold.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace tarnelo {

// What the two threads share. The worker's word that a job has ended is an
// eventfd, written by the worker and watched on the user-interface thread, so
// the worker touches nothing of Qt.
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

    const int endFd;
    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()> *job = nullptr; // the caller's, while it waits in run()
    bool stop = false;
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
};

void WorkerThread::Shared::serve()
{
    for (;;) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stop || job; });
        if (!job)
            return;
        const std::function<void()> *current = job;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*current)();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure = thrown;
        job = nullptr;
        lock.unlock();
        ended.store(true, std::memory_order_release);
        while (::eventfd_write(endFd, 1) != 0 && errno == EINTR) {
        }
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
        busy = m_shared->job != nullptr;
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
        job(); // no way to wait for a worker: the call blocks, as it always did
        return;
    }
    Shared &shared = *m_shared;
    {
        const std::lock_guard lock(shared.mutex);
        shared.job = &job;
        shared.failure = nullptr;
        shared.ended.store(false, std::memory_order_relaxed);
    }
    shared.wake.notify_one();
    {
        const QSocketNotifier endWatch(shared.endFd, QSocketNotifier::Read);
        const InputHold hold;
        while (!shared.ended.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } // the held input is posted back here, to be dispatched by the caller's next wait
    eventfd_t count = 0;
    ::eventfd_read(shared.endFd, &count); // ready for the next job
    std::exception_ptr failure;
    {
        const std::lock_guard lock(shared.mutex);
        failure = std::exchange(shared.failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tarnelo
