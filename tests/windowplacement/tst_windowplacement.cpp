// Placing a window by its outer rectangle against scripted window managers:
// each script answers requests the way a real manager was seen to (frame known
// before mapping, only after, never; frame changed later; windows moved onto
// the screen, shrunk or resized from outside; lies). Every run must settle in
// a bounded number of requests.

#include "core/windowplacement.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace tarnelo;

Q_DECLARE_METATYPE(tarnelo::PixelRect)
Q_DECLARE_METATYPE(tarnelo::FrameExtents)

namespace tarnelo {

char *toString(const PixelRect &r)
{
    return QTest::toString(QByteArray::number(r.x) + ',' + QByteArray::number(r.y) + ' ' + QByteArray::number(r.width)
                           + 'x' + QByteArray::number(r.height));
}

} // namespace tarnelo

namespace {

enum class Report { BeforeMapping, AfterMapping, Never };

// A window manager as the program sees it from outside.
struct ScriptedManager {
    FrameExtents frame; // what it draws
    Report report = Report::BeforeMapping; // when it says so
    std::optional<FrameExtents> reportedInstead; // a lie
    bool present = true;
    bool keepsCaptionOnScreen = false; // mutter, metacity
    std::optional<PixelRect> fitsInto; // shrinks windows to this screen
    int shrinksEveryAnswerBy = 0; // never gives the size asked for
    int mapsLowerBy = 0; // the toolkit's rounded hints place it

    PixelRect client;
    bool mapped = false;

    FrameExtents drawn() const { return present ? frame : FrameExtents{}; }
    std::optional<FrameExtents> reported() const
    {
        if (!present)
            return FrameExtents{};
        if (report == Report::Never || (report == Report::AfterMapping && !mapped))
            return std::nullopt;
        return reportedInstead.value_or(frame);
    }

    void configure(const PlacementRequest &r)
    {
        // Static gravity: the client goes where asked, the frame around it.
        client = {r.clientX, r.clientY, r.clientWidth - shrinksEveryAnswerBy, r.clientHeight - shrinksEveryAnswerBy};
        if (mapped)
            enforce();
    }

    void map()
    {
        mapped = true;
        client.y += mapsLowerBy;
        enforce();
    }

    void enforce()
    {
        const FrameExtents f = drawn();
        if (fitsInto) {
            client.width = std::min(client.width, fitsInto->width - f.left - f.right);
            client.height = std::min(client.height, fitsInto->height - f.top - f.bottom);
        }
        if (keepsCaptionOnScreen && client.y - f.top < 0)
            client.y = f.top;
    }

    PixelRect outer() const { return outerOf(client, drawn()); }
};

ScriptedManager manager(const FrameExtents &frame, Report report = Report::BeforeMapping)
{
    ScriptedManager wm;
    wm.frame = frame;
    wm.report = report;
    return wm;
}

// Tells the placement what the manager shows, then asks it for its next step.
struct Run {
    explicit Run(const ScriptedManager &manager) : wm(manager) {}

    ScriptedManager wm;
    WindowPlacement placement;
    int requests = 0;
    // A request made after the placement said the window could be seen: the
    // user would see it change.
    bool changedOnceShown = false;

    void start(const PixelRect &design)
    {
        wm.configure(placement.start(design, wm.reported()));
        ++requests;
        placement.shown();
        wm.map();
        settle();
    }

    // Feeds what is seen until the placement asks for nothing more.
    void settle()
    {
        for (int step = 0; step < 1000; ++step) {
            if (const std::optional<FrameExtents> f = wm.reported())
                placement.frameSeen(*f);
            placement.configureSeen(wm.client);
            const bool shown = placement.readyToShow();
            const std::optional<PlacementRequest> request = placement.next();
            if (!request)
                return;
            changedOnceShown = changedOnceShown || shown;
            wm.configure(*request);
            ++requests;
        }
        QFAIL("the placement never came to rest");
    }
};

const FrameExtents openboxFrame{1, 1, 20, 1};
const FrameExtents kwinFrame{0, 0, 41, 0};
const FrameExtents mutterFrame{0, 0, 37, 0};
const FrameExtents icewmFrame{5, 5, 24, 5};

const PixelRect launcherOn1024{330, 125, 363, 517};
const PixelRect launcherOn320x480{-21, -18, 363, 517};

} // namespace

Q_DECLARE_METATYPE(ScriptedManager)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centredDeviceRect_data();
    void centredDeviceRect();
    void placedByScriptedManager_data();
    void placedByScriptedManager();
    void frameChangedAfterMapping();
    void changedFromOutside_data();
    void changedFromOutside();
    void outerHeightKeepsTopLeft_data();
    void outerHeightKeepsTopLeft();
    void managerThatNeverAgreesIsLeftAlone();
    void managerThatKeepsResizingIsBounded();
    void frameThatKeepsChangingIsBounded();
    void lateAnswersToEarlierRequests_data();
    void lateAnswersToEarlierRequests();
};

void TestWindowPlacement::centredDeviceRect_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<PixelRect>("expected");
    QTest::newRow("launcher, 1024x768") << 1024 << 768 << 363 << 517 << 1.0 << launcherOn1024;
    QTest::newRow("launcher at 2 on 2048x1536") << 2048 << 1536 << 363 << 517 << 2.0 << PixelRect{661, 251, 726, 1034};
    QTest::newRow("browser at 2 on 3840x2160") << 3840 << 2160 << 716 << 636 << 2.0 << PixelRect{1204, 444, 1432, 1272};
    QTest::newRow("launcher at 1.25 rounds the lengths")
        << 1920 << 1080 << 363 << 517 << 1.25 << PixelRect{733, 217, 454, 646};
    QTest::newRow("launcher at 1.5") << 1024 << 768 << 363 << 517 << 1.5 << PixelRect{239, -4, 545, 776};
    QTest::newRow("launcher at 3, taller than the screen")
        << 1024 << 768 << 363 << 517 << 3.0 << PixelRect{-32, -391, 1089, 1551};
    QTest::newRow("a scale of 0 counts as 1") << 1024 << 768 << 363 << 517 << 0.0 << launcherOn1024;
    QTest::newRow("a negative scale counts as 1") << 1024 << 768 << 363 << 517 << -2.0 << launcherOn1024;
}

void TestWindowPlacement::centredDeviceRect()
{
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, scale);
    QFETCH(PixelRect, expected);
    QCOMPARE(tarnelo::centredDeviceRect(screenWidth, screenHeight, width, height, scale), expected);
}

void TestWindowPlacement::placedByScriptedManager_data()
{
    QTest::addColumn<ScriptedManager>("wm");
    QTest::addColumn<PixelRect>("design");
    QTest::addColumn<PixelRect>("outer");
    QTest::addColumn<int>("mostRequests");

    ScriptedManager openbox = manager(openboxFrame);
    QTest::newRow("frame known before mapping") << openbox << launcherOn1024 << launcherOn1024 << 1;
    ScriptedManager none;
    none.present = false;
    QTest::newRow("no window manager") << none << launcherOn1024 << launcherOn1024 << 1;
    ScriptedManager kwin = manager(kwinFrame, Report::AfterMapping);
    QTest::newRow("frame known only after mapping") << kwin << launcherOn1024 << launcherOn1024 << 2;
    const PixelRect launcherAt2{661, 251, 726, 1034};
    QTest::newRow("device-pixel frame at scale 2") << openbox << launcherAt2 << launcherAt2 << 1;
    QTest::newRow("device-pixel frame at scale 2, after mapping") << kwin << launcherAt2 << launcherAt2 << 2;
    // A frame never told of cannot be counted in: the client gets the rectangle.
    ScriptedManager silent = manager(icewmFrame, Report::Never);
    QTest::newRow("frame never reported") << silent << launcherOn1024 << PixelRect{325, 101, 373, 546} << 1;

    ScriptedManager mutter = manager(mutterFrame, Report::BeforeMapping);
    mutter.keepsCaptionOnScreen = true;
    QTest::newRow("caption kept on screen, asked once more, answer accepted")
        << mutter << launcherOn320x480 << PixelRect{-21, 0, 363, 517} << 2;
    mutter.report = Report::AfterMapping;
    QTest::newRow("caption kept on screen, frame after mapping")
        << mutter << launcherOn320x480 << PixelRect{-21, 0, 363, 517} << 2;

    ScriptedManager shrinks = manager(openboxFrame);
    shrinks.fitsInto = PixelRect{0, 0, 320, 480};
    QTest::newRow("shrunk to the screen: asked again a few times, then accepted")
        << shrinks << launcherOn320x480 << PixelRect{-21, -18, 320, 480} << WindowPlacement::attemptsPerChange;

    ScriptedManager rounded = manager(openboxFrame);
    rounded.mapsLowerBy = 1; // 583 device pixels at scale 2 are 291.5 of Qt's
    QTest::newRow("mapped by the toolkit's rounded hints")
        << rounded << PixelRect{1557, 563, 726, 1034} << PixelRect{1557, 563, 726, 1034} << 2;

    ScriptedManager liar = manager(kwinFrame);
    liar.reportedInstead = FrameExtents{};
    QTest::newRow("frame reported as none") << liar << launcherOn1024 << PixelRect{330, 84, 363, 558} << 1;
}

void TestWindowPlacement::placedByScriptedManager()
{
    QFETCH(ScriptedManager, wm);
    QFETCH(PixelRect, design);
    QFETCH(PixelRect, outer);
    QFETCH(int, mostRequests);
    Run run(wm);
    run.start(design);
    QCOMPARE(run.wm.outer(), outer);
    QVERIFY2(run.requests <= mostRequests, qPrintable(QString::number(run.requests)));
    QCOMPARE(run.requests, run.placement.requestsMade());
    // Shown once it rests, where it rests; never with a frame still unknown.
    QCOMPARE(run.placement.readyToShow(), !wm.present || wm.report != Report::Never);
    QVERIFY(!run.changedOnceShown);
    // Quiet afterwards: the same configure again asks for nothing.
    run.placement.configureSeen(run.wm.client);
    QVERIFY(!run.placement.next());
}

void TestWindowPlacement::frameChangedAfterMapping()
{
    // The title font turns out taller once the window is on screen.
    Run run(manager(openboxFrame));
    run.start(launcherOn1024);
    run.wm.frame = FrameExtents{1, 1, 22, 1}; // the client stays, the frame grows upwards
    run.settle();
    QCOMPARE(run.wm.outer(), launcherOn1024);
    QCOMPARE(run.requests, 2);
    QCOMPARE(run.placement.state(), WindowPlacement::State::Settled);
}

// A placed launcher's client rectangle changed by someone else: a resize is
// undone whole, with any move that came with it; a move alone (the user's, or
// the manager's) is kept.
void TestWindowPlacement::changedFromOutside_data()
{
    QTest::addColumn<ScriptedManager>("wm");
    QTest::addColumn<PixelRect>("changedClient");
    QTest::addColumn<PixelRect>("settledOuter");
    QTest::addColumn<int>("requests");

    // icewm grants another client's resize request.
    QTest::newRow("resized: gets its size back")
        << manager(icewmFrame) << PixelRect{335, 149, 210, 179} << launcherOn1024 << 2;
    // icewm moves a window that a granted resize makes reach its task bar.
    QTest::newRow("resized and moved with it: gets its size and place back")
        << manager(icewmFrame) << PixelRect{335, 142, 500, 600} << launcherOn1024 << 2;
    QTest::newRow("moved: stays moved") << manager(openboxFrame) << PixelRect{10, 40, 361, 496}
                                        << PixelRect{9, 20, 363, 517} << 1;
}

void TestWindowPlacement::changedFromOutside()
{
    QFETCH(ScriptedManager, wm);
    QFETCH(PixelRect, changedClient);
    QFETCH(PixelRect, settledOuter);
    QFETCH(int, requests);

    Run run(wm);
    run.start(launcherOn1024);
    QCOMPARE(run.wm.outer(), launcherOn1024);
    run.wm.client = changedClient;
    run.settle();
    QCOMPARE(run.wm.outer(), settledOuter);
    QCOMPARE(run.requests, requests);
}

void TestWindowPlacement::outerHeightKeepsTopLeft_data()
{
    QTest::addColumn<ScriptedManager>("wm");
    QTest::addColumn<PixelRect>("design");
    QTest::addColumn<int>("height");
    QTest::addColumn<PixelRect>("outer");
    const PixelRect browser{154, 66, 716, 636};
    QTest::newRow("700") << manager(openboxFrame) << browser << 700 << PixelRect{154, 66, 716, 700};
    QTest::newRow("700 after the frame came late")
        << manager(kwinFrame, Report::AfterMapping) << browser << 700 << PixelRect{154, 66, 716, 700};
    QTest::newRow("1400 at scale 2") << manager(openboxFrame) << PixelRect{308, 132, 1432, 1272} << 1400
                                     << PixelRect{308, 132, 1432, 1400};
    QTest::newRow("0 leaves the frame and one row")
        << manager(openboxFrame) << browser << 0 << PixelRect{154, 66, 716, 22};
    QTest::newRow("beyond what X can hold")
        << manager(openboxFrame) << browser << 40000 << PixelRect{154, 66, 716, 32767 + 21};
}

void TestWindowPlacement::outerHeightKeepsTopLeft()
{
    QFETCH(ScriptedManager, wm);
    QFETCH(PixelRect, design);
    QFETCH(int, height);
    QFETCH(PixelRect, outer);
    Run run(wm);
    run.start(design);
    const std::optional<PlacementRequest> request = run.placement.setOuterHeight(height);
    QVERIFY(request);
    run.wm.configure(*request);
    ++run.requests;
    run.settle();
    QCOMPARE(run.wm.outer(), outer);
    QVERIFY(run.requests <= 4);
}

void TestWindowPlacement::managerThatNeverAgreesIsLeftAlone()
{
    ScriptedManager stubborn = manager(openboxFrame);
    stubborn.shrinksEveryAnswerBy = 3;
    Run run(stubborn);
    run.start(launcherOn1024);
    QCOMPARE(run.placement.state(), WindowPlacement::State::GaveUp);
    QCOMPARE(run.requests, WindowPlacement::attemptsPerChange);
}

void TestWindowPlacement::managerThatKeepsResizingIsBounded()
{
    Run run(manager(openboxFrame));
    run.start(launcherOn1024);
    for (int round = 0; round < 100; ++round) {
        run.wm.client.width -= 7; // from outside, again and again
        run.settle();
    }
    QVERIFY2(run.requests <= 1 + WindowPlacement::changesPerWindow * WindowPlacement::attemptsPerChange,
             qPrintable(QString::number(run.requests)));
}

void TestWindowPlacement::frameThatKeepsChangingIsBounded()
{
    Run run(manager(openboxFrame));
    run.start(launcherOn1024);
    for (int round = 0; round < 100; ++round) {
        run.wm.frame.top = 20 + round % 7;
        run.settle();
    }
    QVERIFY2(run.requests <= 1 + WindowPlacement::changesPerWindow * WindowPlacement::attemptsPerChange,
             qPrintable(QString::number(run.requests)));
}

// The browser window at scale 2 on 3840x2160 under openbox: asked for before
// its frame was known (1432x1272), then with it (1430x1251). A busy openbox
// sent its answer to the first request after the server had read the second.
void TestWindowPlacement::lateAnswersToEarlierRequests_data()
{
    QTest::addColumn<QList<QSize>>("asked");
    QTest::addColumn<QList<QSize>>("configures");
    QTest::addColumn<QList<bool>>("answers");
    const QSize first(1432, 1272);
    const QSize latest(1430, 1251);
    QTest::newRow("nothing asked: any configure") << QList<QSize>{} << QList<QSize>{first} << QList<bool>{true};
    QTest::newRow("the latest size") << QList<QSize>{first, latest} << QList<QSize>{latest} << QList<bool>{true};
    QTest::newRow("the first answered late, then the latest")
        << QList<QSize>{first, latest} << QList<QSize>{first, latest} << QList<bool>{false, true};
    QTest::newRow("a size never asked for: the manager's own answer")
        << QList<QSize>{first, latest} << QList<QSize>{QSize(1400, 1000)} << QList<bool>{true};
    QTest::newRow("once answered, an earlier size is an answer again")
        << QList<QSize>{first, latest} << QList<QSize>{latest, first} << QList<bool>{true, true};
    QTest::newRow("asked twice in one size: no earlier size to mistake")
        << QList<QSize>{latest, latest} << QList<QSize>{latest} << QList<bool>{true};
}

void TestWindowPlacement::lateAnswersToEarlierRequests()
{
    QFETCH(QList<QSize>, asked);
    QFETCH(QList<QSize>, configures);
    QFETCH(QList<bool>, answers);
    RequestAnswers pending;
    for (const QSize &size : asked)
        pending.asked({0, 0, size.width(), size.height()});
    QList<bool> seen;
    for (const QSize &size : configures)
        seen.append(pending.answersLatest(size.width(), size.height()));
    QCOMPARE(seen, answers);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
