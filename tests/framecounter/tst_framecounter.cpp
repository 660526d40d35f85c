// The extended frame counter of a window: where its value says the drawing
// stands, what ending a frame sets it to, how the value travels in two halves,
// and when a window can hold one beside Qt's basic counter.

#include "core/framecounter.h"

#include <QTest>

#include <limits>

using tarnelo::FrameCounter;

Q_DECLARE_METATYPE(FrameCounter::State)

class TestFrameCounter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFrameIsDrawnOnce();
    void states_data();
    void states();
    void basicCounter_data();
    void basicCounter();
    void listing();
};

// What a window does with its counter: created at the first frame, being
// drawn, then ended, after which ending it again changes nothing.
void TestFrameCounter::firstFrameIsDrawnOnce()
{
    const FrameCounter first = FrameCounter::firstFrame();
    QCOMPARE(first.state(), FrameCounter::State::Drawing);
    const FrameCounter drawn = first.drawn();
    QCOMPARE(drawn.state(), FrameCounter::State::Drawn);
    QCOMPARE(drawn.value(), first.value() + 1);
    QCOMPARE(drawn.drawn().value(), drawn.value());
}

void TestFrameCounter::states_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<FrameCounter::State>("state");
    QTest::addColumn<qint64>("drawn"); // the value once the frame is drawn
    QTest::addColumn<qint32>("hi");
    QTest::addColumn<quint32>("lo");

    using State = FrameCounter::State;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    QTest::newRow("a new counter: the first frame being drawn") << qint64(1) << State::Drawing << qint64(2) << 0 << 1u;
    QTest::newRow("the first frame drawn") << qint64(2) << State::Drawn << qint64(2) << 0 << 2u;
    QTest::newRow("zero, before any frame") << qint64(0) << State::Drawn << qint64(0) << 0 << 0u;
    QTest::newRow("a later frame being drawn") << qint64(7) << State::Drawing << qint64(8) << 0 << 7u;
    QTest::newRow("drawing at the top of the low half")
        << qint64(0xffffffff) << State::Drawing << qint64(0x100000000) << 0 << 0xffffffffu;
    QTest::newRow("drawn above the low half") << qint64(0x100000002) << State::Drawn << qint64(0x100000002) << 1 << 2u;
    QTest::newRow("a negative odd value is being drawn")
        << qint64(-1) << State::Drawing << qint64(0) << -1 << 0xffffffffu;
    QTest::newRow("a negative even value is drawn") << qint64(-2) << State::Drawn << qint64(-2) << -1 << 0xfffffffeu;
    QTest::newRow("the largest value wraps round when drawn")
        << most << State::Drawing << least << std::numeric_limits<qint32>::max() << 0xffffffffu;
}

void TestFrameCounter::states()
{
    QFETCH(qint64, value);
    QFETCH(FrameCounter::State, state);
    QFETCH(qint64, drawn);
    QFETCH(qint32, hi);
    QFETCH(quint32, lo);

    const FrameCounter counter(value);
    QCOMPARE(counter.state(), state);
    QCOMPARE(counter.drawn().value(), drawn);
    QCOMPARE(counter.drawn().state(), FrameCounter::State::Drawn);
    QCOMPARE(counter.halves().hi, hi);
    QCOMPARE(counter.halves().lo, lo);
}

void TestFrameCounter::basicCounter_data()
{
    QTest::addColumn<bool>("syncPresent");
    QTest::addColumn<QList<quint32>>("listed"); // the window's _NET_WM_SYNC_REQUEST_COUNTER
    QTest::addColumn<qint64>("basic"); // -1: the window holds no extended counter

    QTest::newRow("Qt's basic counter listed") << true << QList<quint32>{0x400005} << qint64(0x400005);
    QTest::newRow("an extended counter listed already")
        << true << QList<quint32>{0x400005, 0x400009} << qint64(0x400005);
    QTest::newRow("no SYNC extension") << false << QList<quint32>{0x400005} << qint64(-1);
    QTest::newRow("Qt listed no counter") << true << QList<quint32>{} << qint64(-1);
    QTest::newRow("Qt's counter is None") << true << QList<quint32>{0} << qint64(-1);
    QTest::newRow("None first, a counter after it") << true << QList<quint32>{0, 0x400009} << qint64(-1);
}

void TestFrameCounter::basicCounter()
{
    QFETCH(bool, syncPresent);
    QFETCH(QList<quint32>, listed);
    QFETCH(qint64, basic);

    const std::optional<std::uint32_t> found
        = FrameCounter::basicCounter(syncPresent, std::vector<std::uint32_t>(listed.begin(), listed.end()));
    QCOMPARE(found.has_value(), basic >= 0);
    if (found)
        QCOMPARE(qint64(*found), basic);
}

// The basic counter keeps its place: a manager that knows only one counter
// reads the first.
void TestFrameCounter::listing()
{
    const std::array<std::uint32_t, 2> listed = FrameCounter::listing(0x400005, 0x600001);
    QCOMPARE(listed[0], 0x400005u);
    QCOMPARE(listed[1], 0x600001u);
}

QTEST_GUILESS_MAIN(TestFrameCounter)
#include "tst_framecounter.moc"
