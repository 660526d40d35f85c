#include "actions/offthreadcall.h"

#include "actions/inputhold.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <system_error>
#include <thread>

namespace tarnelo {
namespace {

// The worker's word that it has ended: an eventfd, written once by the worker
// and watched on the user-interface thread, so the worker touches nothing of Qt.
class EndSignal
{
public:
    EndSignal()
        : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~EndSignal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EndSignal(const EndSignal &) = delete;
    EndSignal &operator=(const EndSignal &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    void raise()
    {
        m_ended.store(true, std::memory_order_release);
        while (::eventfd_write(m_fd, 1) != 0 && errno == EINTR) {
        }
    }
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }

private:
    int m_fd = -1;
    std::atomic<bool> m_ended{false};
};

} // namespace

void runOffUiThread(const std::function<void()> &job)
{
    EndSignal end;
    if (!end.isValid() || !QCoreApplication::instance()) {
        job();  // no way to wait for a worker: the call blocks, as it always did
        return;
    }
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            end.raise();
        });
    } catch (const std::system_error &) {
        job();  // no thread to be had
        return;
    }
    {
        const QSocketNotifier endWatch(end.fd(), QSocketNotifier::Read);
        const InputHold hold;
        while (!end.hasEnded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }  // the held input is posted back here, to be dispatched by the caller's next wait
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tarnelo
