// Row colours of the launcher's two gradient labels, with the stops they are
// drawn with, and labels too low to hold a gradient.

#include "core/gradient.h"

#include <QTest>

#include <array>

using tarnelo::Rgb;

// Registers Rgb with the meta-type system so that it can be a column type for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(tarnelo::Rgb)

namespace tarnelo {

// QTest finds this through the argument's namespace and uses it to print both colours when a
// QCOMPARE of Rgb fails; the string comes from QTest::toString, which QTest frees.
char *toString(const Rgb &c)
{
    return QTest::toString(QByteArray::number(c.red) + ',' + QByteArray::number(c.green) + ','
                           + QByteArray::number(c.blue));
}

} // namespace tarnelo

namespace {

// 标签2, 32 rows high.
constexpr std::array<Rgb, 3> titleStops{{{0, 0, 0}, {0, 0, 0}, {128, 128, 128}}};
// 标签1, 40 rows high.
constexpr std::array<Rgb, 3> footerStops{{{236, 236, 236}, {0, 0, 0}, {0, 75, 151}}};

// The stops of 标签1 (the footer) or 标签2 (the title strip).
std::span<const Rgb> stopsOf(int label)
{
    // Any label other than 1 is taken as 标签2.
    return label == 1 ? std::span<const Rgb>(footerStops) : std::span<const Rgb>(titleStops);
}

int heightOf(int label)
{
    return label == 1 ? 40 : 32;
}

} // namespace

class TestGradient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowColour_data();
    void rowColour();
    void lastStopNeverReachedInside_data();
    void lastStopNeverReachedInside();
    void lowLabels_data();
    void lowLabels();
};

void TestGradient::rowColour_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("y");
    QTest::addColumn<Rgb>("colour");
    // The rows fit two segments of height / 2 rows, 16 for 标签2 and 20 for 标签1. Row 17 is one step
    // into the black-to-128 segment, 128 * 1 / 16 = 8; row 24 is 128 * 8 / 16 = 64; row 31 is 128
    // * 15 / 16 = 120.
    QTest::newRow("标签2 row 0 black") << 2 << 0 << Rgb{0, 0, 0};
    QTest::newRow("标签2 row 8 black") << 2 << 8 << Rgb{0, 0, 0};
    QTest::newRow("标签2 row 15 black") << 2 << 15 << Rgb{0, 0, 0};
    QTest::newRow("标签2 row 16 start of second segment") << 2 << 16 << Rgb{0, 0, 0};
    QTest::newRow("标签2 row 17 first step") << 2 << 17 << Rgb{8, 8, 8};
    QTest::newRow("标签2 row 24 halfway") << 2 << 24 << Rgb{64, 64, 64};
    QTest::newRow("标签2 row 31 last row") << 2 << 31 << Rgb{120, 120, 120};
    QTest::newRow("标签2 row 32 below the label") << 2 << 32 << Rgb{128, 128, 128};
    QTest::newRow("标签2 row 1000 far below") << 2 << 1000 << Rgb{128, 128, 128};

    QTest::newRow("标签1 row 0 first stop") << 1 << 0 << Rgb{236, 236, 236};
    // 236 + trunc(0.05 * -236) = 236 - 11: toward zero, not down to -12.
    QTest::newRow("标签1 row 1 negative step truncated toward zero") << 1 << 1 << Rgb{225, 225, 225};
    QTest::newRow("标签1 row 10 halfway down") << 1 << 10 << Rgb{118, 118, 118};
    // 236 + trunc(0.95 * -236) = 236 - 224.
    QTest::newRow("标签1 row 19 end of first segment") << 1 << 19 << Rgb{12, 12, 12};
    QTest::newRow("标签1 row 20 middle stop") << 1 << 20 << Rgb{0, 0, 0};
    // Row 21 is one twentieth into the second segment: 75 * 0.05 = 3.75 and 151 * 0.05 = 7.55,
    // truncated to 3 and 7. Row 39 is 0.95 of the way, giving 71 and 143.
    QTest::newRow("标签1 row 21 first step up") << 1 << 21 << Rgb{0, 3, 7};
    QTest::newRow("标签1 row 39 last row") << 1 << 39 << Rgb{0, 71, 143};
    // From row height onward the last stop is given unchanged.
    QTest::newRow("标签1 row 40 below the label") << 1 << 40 << Rgb{0, 75, 151};
}

void TestGradient::rowColour()
{
    QFETCH(int, label);
    QFETCH(int, y);
    QFETCH(Rgb, colour);
    QCOMPARE(tarnelo::gradientRow(stopsOf(label), heightOf(label), y), colour);
}

void TestGradient::lastStopNeverReachedInside_data()
{
    QTest::addColumn<int>("label");
    QTest::newRow("标签2") << 2;
    QTest::newRow("标签1") << 1;
}

void TestGradient::lastStopNeverReachedInside()
{
    QFETCH(int, label);
    const std::span<const Rgb> stops = stopsOf(label);
    // The last row inside stops one step short of the last stop (15/16 or 19/20 of the way), so no
    // row from 0 to height - 1 may equal it; y is printed on failure.
    for (int y = 0; y < heightOf(label); ++y)
        QVERIFY2(tarnelo::gradientRow(stops, heightOf(label), y) != stops.back(), QByteArray::number(y).constData());
}

void TestGradient::lowLabels_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("y");
    // Heights 0 and 1 are too low to give each of the two segments a whole row.
    QTest::newRow("height 0 row 0") << 0 << 0;
    QTest::newRow("height 1 row 0") << 1 << 0;
    QTest::newRow("height 1 row 1") << 1 << 1;
}

// Any colour between the stops will do; only no division by zero.
void TestGradient::lowLabels()
{
    QFETCH(int, height);
    QFETCH(int, y);
    // The footer stops are used for every height, and each channel must stay within 0 to 255.
    const Rgb c = tarnelo::gradientRow(footerStops, height, y);
    for (int channel : {c.red, c.green, c.blue})
        QVERIFY(channel >= 0 && channel <= 255);
}

QTEST_GUILESS_MAIN(TestGradient)
#include "tst_gradient.moc"
