// Waiting while the events go on: how long a wait lasts, that it dispatches
// throughout, nests, and outlasts a quit.

#include "actions/eventwait.h"
#include "core/tickcount.h"

#include <QTest>
#include <QTimer>

using namespace tarnelo;

class TestEventWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitReturnsAfterMoreThanTheTime_data();
    void waitReturnsAfterMoreThanTheTime();
    void waitOfZeroOrLessReturnsAtOnce_data();
    void waitOfZeroOrLessReturnsAtOnce();
    void waitDispatchesEventsThroughout();
    void waitNests();
    void processPendingEventsDispatchesAndReturns();
    void waitKeepsWaitingAfterQuit();
};

void TestEventWait::waitReturnsAfterMoreThanTheTime_data()
{
    QTest::addColumn<int>("ms");
    for (int ms : {1, 10, 100, 500})
        QTest::addRow("%d ms", ms) << ms;
}

void TestEventWait::waitReturnsAfterMoreThanTheTime()
{
    QFETCH(int, ms);
    const std::uint32_t start = tickCount();
    waitProcessingEvents(ms);
    QVERIFY(ticksBetween(start, tickCount()) > std::uint32_t(ms));
}

void TestEventWait::waitOfZeroOrLessReturnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("most negative") << std::numeric_limits<int>::min();
}

void TestEventWait::waitOfZeroOrLessReturnsAtOnce()
{
    QFETCH(int, ms);
    bool dispatched = false;
    const auto dispatch = [&] { dispatched = true; };
    QMetaObject::invokeMethod(this, dispatch, Qt::QueuedConnection);
    waitProcessingEvents(ms);
    QVERIFY(!dispatched);
    QCoreApplication::processEvents();
    QVERIFY(dispatched);
}

void TestEventWait::waitDispatchesEventsThroughout()
{
    std::vector<std::uint32_t> ticks;
    bool posted = false;
    const std::uint32_t start = tickCount();
    const auto post = [&] { posted = true; };
    QMetaObject::invokeMethod(this, post, Qt::QueuedConnection);
    QTimer repeating;
    connect(&repeating, &QTimer::timeout, this, [&] { ticks.push_back(ticksBetween(start, tickCount())); });
    repeating.start(40);
    bool late = false;
    QTimer::singleShot(380, this, [&] { late = true; });

    waitProcessingEvents(400);
    QVERIFY(posted);
    QVERIFY(late);
    // Timer events came early and late in the wait, not all at its end; on a
    // busy machine the 40 ms timer may fire only a few times.
    QVERIFY2(ticks.size() >= 2, QByteArray::number(qulonglong(ticks.size())));
    QVERIFY(ticks.front() < 200 && ticks.back() > 300);
}

void TestEventWait::waitNests()
{
    const std::uint32_t start = tickCount();
    std::uint32_t innerStart = 0;
    std::uint32_t innerEnd = 0;
    QTimer::singleShot(50, this, [&] {
        innerStart = tickCount();
        waitProcessingEvents(300);
        innerEnd = tickCount();
    });
    waitProcessingEvents(100);
    const std::uint32_t outerEnd = tickCount();
    QVERIFY(innerStart != 0 && innerEnd != 0);
    QVERIFY(ticksBetween(innerStart, innerEnd) > 300);
    QVERIFY(ticksBetween(innerEnd, outerEnd) < 0x80000000u); // the outer wait ended after the inner one
    QVERIFY(ticksBetween(start, outerEnd) > 350);
}

void TestEventWait::processPendingEventsDispatchesAndReturns()
{
    int dispatched = 0;
    const auto dispatch = [&] { ++dispatched; };
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(this, dispatch, Qt::QueuedConnection);
    processPendingEvents();
    QCOMPARE(dispatched, 3);
    processPendingEvents(); // nothing waiting: returns all the same
    QCOMPARE(dispatched, 3);
}

void TestEventWait::waitKeepsWaitingAfterQuit()
{
    int ticks = 0;
    int ticksAtQuit = -1;
    QTimer repeating;
    connect(&repeating, &QTimer::timeout, this, [&] { ++ticks; });
    repeating.start(20);
    QTimer::singleShot(50, this, [&] {
        ticksAtQuit = ticks;
        QCoreApplication::exit(0);
    });
    const std::uint32_t start = tickCount();
    waitProcessingEvents(300);
    QVERIFY(ticksBetween(start, tickCount()) > 300);
    // The timer keeps firing after the quit; how often depends on the
    // machine's load, so only that it fires again is asserted.
    QVERIFY(ticksAtQuit >= 0);
    QVERIFY2(ticks - ticksAtQuit >= 3, QByteArray::number(ticks - ticksAtQuit));
}

QTEST_MAIN(TestEventWait)
#include "tst_eventwait.moc"
