// The frame's start-up and end sequence, in process: the process end is
// replaced by a recorder, so what endProgram did can be looked at afterwards.

#include "app/frame.h"
#include "app/lastresponsetext.h"
#include "platform/skinstyle.h"
#include "platform/windowing.h"
#include "browser/browserwindowcontroller.h"
#include "launcher/launcherwindow.h"
#include "localhttpserver.h"

#include <QApplication>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace tarnelo;

namespace {

struct EndRecorder {
    QList<int> exitCodes;
    Frame::EndProcess function()
    {
        return [this](int code) { exitCodes.append(code); };
    }
};

struct FrameFixture {
    FrameFixture() : frame(recorder.function())
    {
        frame.initGlobals();
        frame.registerCleanup([this] {
            ++cleanups;
            Frame::releaseGlobals();
        });
        frame.loadStartupWindow();
    }
    EndRecorder recorder;
    Frame frame;
    int cleanups = 0;
};

// Holds the action's request (HTTP/1.0, the client's) until released; answers
// the web engine's own loads at once. Released on destruction, so the
// server's thread can always end.
struct HeldActionRequest {
    HeldActionRequest()
        : server([gate = gate](const QByteArray &request) {
              if (isActionRequest(request))
                  gate->acquire();
              return testing::ScriptedReply{testing::httpReply("answer")};
          })
    {
    }
    ~HeldActionRequest() { release(); }
    static bool isActionRequest(const QByteArray &request) { return request.contains(" HTTP/1.0\r\n"); }
    int actionRequests() const
    {
        const std::vector<testing::ReceivedRequest> requests = server.requests();
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const testing::ReceivedRequest &r) { return isActionRequest(r.raw); }));
    }
    void release()
    {
        if (!released)
            gate->release();
        released = true;
    }
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    testing::LocalHttpServer server;
    bool released = false;
};

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void launcherLoadedSkinnedAndShown();
    void engineLoadedOnlyForTheBrowser();
    void closingLauncherEndsOnce();
    void cleanupRegisteredOnce();
    void closingLauncherWithBrowserOpen();
    void browserWindowClosedAndReopened();
    void closingLauncherDuringHeldRequest();
    void globalReleasedByCleanup();
};

void TestFrame::initTestCase()
{
    QApplication::setFont(windowing::defaultGuiFont());
}

void TestFrame::launcherLoadedSkinnedAndShown()
{
    FrameFixture f;
    QVERIFY(f.frame.launcher());
    QVERIFY(f.frame.launcher()->isVisible());
    QCOMPARE(f.frame.loadedWindows().size(), 1);
    // The created event turned the skin on, in colour style 1, before the
    // window was shown, and the skin took over the launcher's buttons.
    const SkinStyle *skin = activeSkin();
    QVERIFY(skin);
    QCOMPARE(static_cast<const QStyle *>(skin), QApplication::style());
    QCOMPARE(skin->colourStyle(), 1);
    QVERIFY(skin->isTakenOver(f.frame.launcher()->button(QStringLiteral("按钮1"))));
    f.frame.launcher()->close();
}

void TestFrame::engineLoadedOnlyForTheBrowser()
{
    FrameFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.launcher()));
    QVERIFY(!f.frame.browserModuleLoaded());
    f.frame.launcher()->button(QStringLiteral("按钮3"))->click();
    QVERIFY(f.frame.browserModuleLoaded());
    QVERIFY(f.frame.browser()->window());
    f.frame.launcher()->close();
}

void TestFrame::closingLauncherEndsOnce()
{
    FrameFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.frame.launcher()));
    QTest::keyClick(f.frame.launcher(), Qt::Key_Escape);
    QCOMPARE(f.recorder.exitCodes, QList<int>{0});
    QCOMPARE(f.cleanups, 1);
    // A second request to end (the fallback after the loop) runs no clean-up again.
    f.frame.endProgram(0);
    QCOMPARE(f.cleanups, 1);
    QCOMPARE(f.recorder.exitCodes, (QList<int>{0, 0}));
}

void TestFrame::cleanupRegisteredOnce()
{
    FrameFixture f;
    // The slot was filled by the fixture: a second routine is refused, before
    // the end and after it, when the slot has been emptied.
    int refused = 0;
    f.frame.registerCleanup([&refused] { ++refused; });
    f.frame.launcher()->close();
    QCOMPARE(f.cleanups, 1);
    f.frame.registerCleanup([&refused] { ++refused; });
    f.frame.endProgram(0);
    QCOMPARE(f.cleanups, 1);
    QCOMPARE(refused, 0);
    QCOMPARE(f.recorder.exitCodes, (QList<int>{0, 0}));
}

void TestFrame::closingLauncherWithBrowserOpen()
{
    FrameFixture f;
    f.frame.launcher()->button(QStringLiteral("按钮1"))->click();
    QPointer<QWidget> browser = f.frame.browser()->window();
    QVERIFY(browser);
    QCOMPARE(f.frame.loadedWindows().size(), 2);
    QVERIFY(f.frame.browserModuleLoaded());
    f.frame.launcher()->close();
    QCOMPARE(f.recorder.exitCodes, QList<int>{0});
    QCOMPARE(f.cleanups, 1);
    QVERIFY(browser.isNull()); // destroyed with its web view
    QVERIFY(!f.frame.browserModuleLoaded()); // and the web engine released after it
}

void TestFrame::browserWindowClosedAndReopened()
{
    FrameFixture f;
    GlobalLastResponse lastResponse;
    lastResponse.assign(QStringLiteral("last answer"));
    f.frame.launcher()->button(QStringLiteral("按钮7"))->click();
    QPointer<QWidget> first = f.frame.browser()->window();
    QVERIFY(first);
    first->close();
    QTRY_VERIFY(first.isNull());
    QCOMPARE(f.frame.loadedWindows().size(), 1);
    QVERIFY(f.recorder.exitCodes.isEmpty()); // closing the browser never ends the program

    f.frame.launcher()->button(QStringLiteral("按钮2"))->click();
    QVERIFY(f.frame.browser()->window());
    QCOMPARE(f.frame.loadedWindows().size(), 2);
    QCOMPARE(lastResponse.read(), QStringLiteral("last answer"));
    f.frame.launcher()->close();
}

void TestFrame::closingLauncherDuringHeldRequest()
{
    // The action's request goes to the local server, as to a proxy: the
    // service's own host is never reached.
    HeldActionRequest held;
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(held.server.port()));
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    FrameFixture f;
    f.frame.launcher()->button(QStringLiteral("按钮1"))->click();
    QPointer<QWidget> browser = f.frame.browser()->window();
    QVERIFY(browser);
    // Runs inside the request's wait: the launcher closes while the answer is
    // held, and the answer comes after the module was to be released.
    QObject context;
    QTimer whileHeld;
    whileHeld.setInterval(5);
    connect(&whileHeld, &QTimer::timeout, &context, [&] {
        if (held.actionRequests() == 0 || !f.frame.launcher())
            return;
        whileHeld.stop();
        f.frame.launcher()->close();
        held.release();
    });
    whileHeld.start();
    browser->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(held.released, 30000);
    QTRY_VERIFY(!f.frame.browserModuleLoaded());
    QCOMPARE(f.recorder.exitCodes, QList<int>{0});
    QVERIFY(browser.isNull());
    // The action ended with its client: no further pass went out.
    QCOMPARE(held.actionRequests(), 1);
    qunsetenv("http_proxy");
}

void TestFrame::globalReleasedByCleanup()
{
    FrameFixture f;
    QVERIFY(!lastResponseTextHeld());
    GlobalLastResponse().assign(QStringLiteral("x"));
    QVERIFY(lastResponseTextHeld());
    f.frame.launcher()->close();
    QVERIFY(!lastResponseTextHeld());
    QCOMPARE(GlobalLastResponse().read(), QString());
}

int main(int argc, char *argv[])
{
    // Stands where the program sets up the web engine before the application.
    initialiseWebEngine();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frame.moc"
