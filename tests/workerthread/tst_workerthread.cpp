// A blocking call on a worker thread while the user-interface thread waits:
// timers and other events are served meanwhile; clicks and keys that the window
// system delivers are held and come after the call, and only to windows that
// still exist. (Repaint and the window manager's close during a request are
// shown end to end, in tests/e2e/test_held_request_e2e.py.)

#include "actions/workerthread.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace tarnelo;
using namespace std::chrono_literals;

namespace {

void sleepOnWorker(std::chrono::milliseconds time)
{
    WorkerThread worker;
    worker.run([time] { std::this_thread::sleep_for(time); });
}

// A window with a button and a line edit, shown and exposed.
struct Fixture {
    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("press"), &window);
    QLineEdit *edit = new QLineEdit(&window);

    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        window.show();
        window.activateWindow();
    }
    QPoint buttonCentre() const { return button->mapTo(&window, button->rect().center()); }
};

} // namespace

class TestWorkerThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dispatchesOtherEventsMeanwhile();
    void holdsInputUntilTheCallReturns_data();
    void holdsInputUntilTheCallReturns();
    void dropsInputOfWindowsClosedMeanwhile();
    void passesTheJobsExceptionOn();
    void servesJobsOneAfterAnother();
    void sleepsThroughTheWaitAfterJobsEndingBesideEvents();
};

void TestWorkerThread::dispatchesOtherEventsMeanwhile()
{
    Fixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    int fired = 0;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this, [&] { ++fired; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    sleepOnWorker(400ms);
    QVERIFY2(clock.elapsed() >= 400, QByteArray::number(clock.elapsed()));
    // Served while the worker slept, not after: about twenty ticks.
    QVERIFY2(fired >= 5, QByteArray::number(fired));
}

void TestWorkerThread::holdsInputUntilTheCallReturns_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("mouse click") << true;
    QTest::newRow("typed keys") << false;
}

void TestWorkerThread::holdsInputUntilTheCallReturns()
{
    QFETCH(bool, click);
    Fixture fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    fixture.edit->setFocus();
    QSignalSpy clicked(fixture.button, &QPushButton::clicked);
    QWindow *window = fixture.window.windowHandle();

    // The input comes through the window system, as a person's would, while
    // the worker is busy.
    QTimer::singleShot(50, this, [&] {
        if (click)
            QTest::mouseClick(window, Qt::LeftButton, {}, fixture.buttonCentre());
        else
            QTest::keyClick(window, Qt::Key_A), QTest::keyClick(window, Qt::Key_B);
    });
    sleepOnWorker(300ms);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(fixture.edit->text(), QString());

    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), click ? 1 : 0);
    QCOMPARE(fixture.edit->text(), click ? QString() : QStringLiteral("ab"));
}

void TestWorkerThread::dropsInputOfWindowsClosedMeanwhile()
{
    auto *closing = new QWidget;
    closing->setAttribute(Qt::WA_DeleteOnClose);
    closing->show();
    QVERIFY(QTest::qWaitForWindowExposed(closing));
    QPointer<QWidget> watch(closing);
    QWindow *window = closing->windowHandle();
    // A click held for the window, then the window goes: the click goes with it.
    QTimer::singleShot(50, this, [window] {
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        window->close();
    });
    QTimer::singleShot(60, this, [&] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    sleepOnWorker(300ms);
    QVERIFY(!watch);
    QCoreApplication::processEvents(); // nothing left for the dead window
}

void TestWorkerThread::passesTheJobsExceptionOn()
{
    WorkerThread worker;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, worker.run([] { throw std::runtime_error("job failed"); }));
    int runs = 0;
    worker.run([&runs] { ++runs; }); // the same thread serves on
    QCOMPARE(runs, 1);
}

void TestWorkerThread::servesJobsOneAfterAnother()
{
    WorkerThread worker;
    std::thread::id first;
    for (int i = 0; i < 3; ++i) {
        std::thread::id ran;
        worker.run([&ran] { ran = std::this_thread::get_id(); });
        QVERIFY(ran != std::this_thread::get_id());
        if (i == 0)
            first = ran;
        QCOMPARE(ran, first);
    }
}

void TestWorkerThread::sleepsThroughTheWaitAfterJobsEndingBesideEvents()
{
    // Many short jobs, each ending while events stream in: the waiting thread
    // wakes again and again around the moment the job ends. Whatever the
    // order, the next wait sleeps: it turns the event loop a few times, never
    // hundreds of times over a job that only sleeps.
    WorkerThread worker;
    QObject receiver;
    int turns = 0;
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &receiver,
            [&turns] { ++turns; });
    std::atomic<bool> streaming{false};
    std::atomic<bool> done{false};
    std::thread stream([&] {
        while (!done.load()) {
            if (streaming.load())
                QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
            else
                std::this_thread::yield();
        }
    });
    constexpr int rounds = 4000;
    constexpr int mostTurns = 20;
    int spins = 0;
    int mostSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        streaming = true;
        worker.run([] { std::this_thread::sleep_for(100us); });
        streaming = false;
        QCoreApplication::removePostedEvents(&receiver);
        turns = 0;
        worker.run([] { std::this_thread::sleep_for(2ms); });
        mostSeen = std::max(mostSeen, turns);
        if (turns > mostTurns)
            ++spins;
    }
    done = true;
    stream.join();
    QVERIFY2(spins == 0,
             QByteArray::number(spins) + " of " + QByteArray::number(rounds) + " waits spun, at most "
                 + QByteArray::number(mostSeen) + " event-loop turns in one");
}

QTEST_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
