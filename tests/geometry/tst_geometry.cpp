// Centring the windows on the screen, bounding the browser's height and the
// part of a control that a window of a given height shows.

#include "core/geometry.h"

#include <QTest>

#include <climits>

// Data-driven QtTest cases work in pairs. Each *_data slot adds named, typed columns and one row
// per case. The slot of the same name without the suffix then runs once per row and reads the
// columns back with QFETCH, using the same names and types.
class TestGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centredOrigin_data();
    void centredOrigin();
    void centredOuterRect_data();
    void centredOuterRect();
    void clampBrowserHeight_data();
    void clampBrowserHeight();
    void deviceToQt_data();
    void deviceToQt();
    void visiblePartOfControl_data();
    void visiblePartOfControl();
};

void TestGeometry::centredOrigin_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("origin");
    // The expected origin is half the free space, truncated: (1024 - 363) / 2 = 661 / 2 = 330.
    QTest::newRow("launcher across 1024") << 1024 << 363 << 330;
    QTest::newRow("launcher down 768") << 768 << 517 << 125;
    QTest::newRow("browser across 1024") << 1024 << 716 << 154;
    QTest::newRow("browser down 768") << 768 << 636 << 66;
    QTest::newRow("same size") << 800 << 800 << 0;
    QTest::newRow("odd difference truncates") << 1025 << 362 << 331;
    // When the window is larger, the free space is negative and halving truncates toward zero, not
    // down: (320 - 363) / 2 = -21, (99 - 100) / 2 = 0 and (97 - 100) / 2 = -1.
    QTest::newRow("launcher wider than 320 truncates toward zero") << 320 << 363 << -21;
    QTest::newRow("one too wide gives zero, not -1") << 99 << 100 << 0;
    QTest::newRow("three too wide gives -1, not -2") << 97 << 100 << -1;
}

void TestGeometry::centredOrigin()
{
    QFETCH(int, screen);
    QFETCH(int, window);
    QFETCH(int, origin);
    QCOMPARE(tarnelo::centredOrigin(screen, window), origin);
}

void TestGeometry::centredOuterRect_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("rect");
    // Each rectangle is the two centred origins with the size unchanged, e.g. y = (768 - 700) / 2
    // = 34 for the revealed browser and (240 - 517) / 2 = -138 on the small screen.
    QTest::newRow("launcher on 1024x768") << 1024 << 768 << 363 << 517 << QRect(330, 125, 363, 517);
    QTest::newRow("browser on 1024x768") << 1024 << 768 << 716 << 636 << QRect(154, 66, 716, 636);
    QTest::newRow("launcher on 320x240") << 320 << 240 << 363 << 517 << QRect(-21, -138, 363, 517);
    QTest::newRow("revealed browser on 1024x768") << 1024 << 768 << 716 << 700 << QRect(154, 34, 716, 700);
}

void TestGeometry::centredOuterRect()
{
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, rect);
    QCOMPARE(tarnelo::centredOuterRect(screenWidth, screenHeight, width, height), rect);
}

void TestGeometry::clampBrowserHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("clamped");
    // Heights are held to 0 through 32627; the INT_MIN and INT_MAX rows check that both ends clamp
    // and do not wrap.
    QTest::newRow("INT_MIN") << INT_MIN << 0;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("revealed height") << 700 << 700;
    QTest::newRow("maximum") << 32627 << 32627;
    QTest::newRow("one above maximum") << 32628 << 32627;
    QTest::newRow("INT_MAX") << INT_MAX << 32627;
}

void TestGeometry::clampBrowserHeight()
{
    QFETCH(int, height);
    QFETCH(int, clamped);
    QCOMPARE(tarnelo::clampBrowserHeight(height), clamped);
}

void TestGeometry::deviceToQt_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("qt");
    // Device pixels are divided by the scale and rounded half away from zero: 727 / 2 = 363.5
    // gives 364, 100 / 1.5 = 66.7 gives 67, 7 / 1.25 = 5.6 gives 6 and -3 / 2 = -1.5 gives -2.
    QTest::newRow("scale 1") << 363 << 1.0 << 363;
    QTest::newRow("scale 2, even") << 726 << 2.0 << 363;
    QTest::newRow("scale 2, half rounds up") << 727 << 2.0 << 364;
    QTest::newRow("scale 1.5, down") << 100 << 1.5 << 67;
    QTest::newRow("scale 1.25, up") << 7 << 1.25 << 6;
    QTest::newRow("negative half rounds away from zero") << -3 << 2.0 << -2;
    QTest::newRow("zero") << 0 << 2.0 << 0;
}

void TestGeometry::deviceToQt()
{
    QFETCH(int, device);
    QFETCH(double, scale);
    QFETCH(int, qt);
    QCOMPARE(tarnelo::deviceToQt(device, scale), qt);
}

// The browser window's 按钮1 (568,632 104x24) and 按钮3 (304,632 120x25), the
// notice line above them, against the frames managers draw.
void TestGeometry::visiblePartOfControl_data()
{
    QTest::addColumn<QRect>("control");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<QRect>("visible");

    const QRect button1(568, 632, 104, 24);
    const QRect button3(304, 632, 120, 25);
    const QRect whole1(0, 0, 104, 24);
    // For a control at y 632, one more row shows for each unit of outer height past 636: 637 shows
    // one row, and 660 shows 24, which is all of button1 but one short of button3's 25 rows.
    QTest::newRow("button at 636: out of sight whatever the frame") << button1 << 636 << QRect();
    QTest::newRow("button at 637: its first row") << button1 << 637 << QRect(0, 0, 104, 1);
    QTest::newRow("button at 660: all of it") << button1 << 660 << whole1;
    QTest::newRow("button at 700: all of it") << button1 << 700 << whole1;
    QTest::newRow("taller button at 700: all of it") << button3 << 700 << QRect(0, 0, 120, 25);
    QTest::newRow("taller button at 660: its last row cleared") << button3 << 660 << QRect(0, 0, 120, 24);
    QTest::newRow("notice line at 636: all of it") << QRect(8, 568, 696, 24) << 636 << QRect(0, 0, 696, 24);
    QTest::newRow("window 0 high: nothing") << QRect(0, 0, 704, 560) << 0 << QRect();
    // The part is cut only at the bottom, so a control reaching left of or above the client area
    // still comes back whole, at 0,0 in its own coordinates.
    QTest::newRow("control left of and above the client area: kept whole")
        << QRect(-16, -5, 384, 40) << 517 << QRect(0, 0, 384, 40);
}

void TestGeometry::visiblePartOfControl()
{
    QFETCH(QRect, control);
    QFETCH(int, outerHeight);
    QFETCH(QRect, visible);
    const QRect part = tarnelo::visiblePartOfControl(control, outerHeight);
    // Emptiness is compared first, since any empty rectangle means nothing shows, while QCOMPARE
    // on QRect would also demand equal coordinates; the exact rectangle is checked only when some
    // part must show.
    QCOMPARE(part.isEmpty(), visible.isEmpty());
    if (!visible.isEmpty())
        QCOMPARE(part, visible);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
