// The browser window as the launcher drives it: real windows on the X server with
// openbox and the real web engine. Pages load from nowhere here (the service
// hosts do not resolve); what the server sees is covered end to end.
// Here: how it opens, reopens, grows and keeps to the screen.

#include "browserwindowfixture.h"

#include <QPushButton>
#include <QWindow>

// Private derivation gives the slots the fixture's controller, engine and helpers; QObject comes
// first for moc.
class TestBrowserWindow : public QObject, private BrowserWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void guideClickOnClosedWindow_data();
    void guideClickOnClosedWindow();
    void reopenWhileOpen();
    void reopenWhileMinimised();
    void revealAndGuideHeights();
    void closeAndReopenStartsFromDesign();
    void movedWindowGrowsDownwards();
    void heightClamped_data();
    void heightClamped();
};

void TestBrowserWindow::initTestCase()
{
    // Every expected rectangle assumes this screen, for example designedRect's 154 = (1024 - 716)
    // / 2 and 66 = (768 - 636) / 2. Skipping here skips the whole class.
    if (windowing::primaryScreenSize() != QSize(1024, 768))
        QSKIP("expects a 1024 x 768 screen");
    openEngine(this);
}

void TestBrowserWindow::cleanupTestCase()
{
    closeEngine();
}

void TestBrowserWindow::cleanup()
{
    // Waits until the window is deleted, so each test starts with none open.
    closeWindow();
}

void TestBrowserWindow::guideClickOnClosedWindow_data()
{
    QTest::addColumn<QByteArray>("name");
    // One row per launcher control whose click is a Guide action, named after the control.
    for (const ControlDefinition &c : launcherWindowDefinition().controls) {
        if (c.click == ClickAction::Guide)
            QTest::newRow(c.name) << QByteArray(c.name);
    }
}

void TestBrowserWindow::guideClickOnClosedWindow()
{
    QFETCH(QByteArray, name);
    const ControlDefinition &r = row(name.constData());
    // Pressed with no window open, the window must open at the designed place with this control's
    // notice and address.
    runLauncherButton(r, *m_controller);
    QVERIFY(window());
    QVERIFY(waitForOuter(designedRect));
    QCOMPARE(window()->notice()->text(), QString::fromUtf8(r.notice));
    QCOMPARE(window()->browserBox()->address(), QByteArray(r.address));
    QCOMPARE(browserWindowCount(), 1);
}

// Reopening a window that has been moved and has lost focus must reuse the same object, activate
// it, and keep its place, notice and address.
void TestBrowserWindow::reopenWhileOpen()
{
    runLauncherButton(row("按钮1"), *m_controller);
    QPointer<BrowserWindow> first = window();
    QVERIFY(waitForOuter(designedRect));
    moveFrameTo(QPoint(100, 40));
    QVERIFY(waitForOuter(QRect(100, 40, 716, 636)));

    // A second window takes activation, so the later active check shows that the reopen brought
    // the browser window back.
    QWidget other;
    other.setGeometry(300, 300, 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QVERIFY(m_controller->openBrowserWindow());
    QCOMPARE(window(), first.data());
    QCOMPARE(browserWindowCount(), 1);
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QCOMPARE(windowing::outerRect(*window()->placer()), QRect(100, 40, 716, 636));
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);
    QCOMPARE(window()->browserBox()->address(), row("按钮1").address);
}

void TestBrowserWindow::reopenWhileMinimised()
{
    runLauncherButton(row("按钮2"), *m_controller);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The window manager minimises asynchronously, hence the polled checks.
    window()->showMinimized();
    QTRY_VERIFY(window()->isMinimized());
    m_controller->openBrowserWindow();
    QTRY_VERIFY(!window()->isMinimized());
    QTRY_VERIFY(window()->isVisible());
    QCOMPARE(window()->notice()->text(), row("按钮2").notice);
}

// 按钮7 opens the window 700 tall from the designed corner, with its bottom at 66 + 700 = 766,
// inside the screen. A later 按钮1 keeps that height and sets its own notice, and 按钮8 changes only
// the address.
void TestBrowserWindow::revealAndGuideHeights()
{
    runLauncherButton(row("按钮7"), *m_controller);
    QVERIFY(waitForOuter(QRect(154, 66, 716, 700)));
    QCOMPARE(window()->notice()->text(), designedNotice);
    for (const char *name : {"按钮1", "按钮2", "按钮3"}) {
        const QPushButton *button = window()->actionButton(QString::fromUtf8(name));
        // At 700 the three action buttons lie inside the window.
        QVERIFY2(window()->rect().contains(button->geometry()), name);
    }

    runLauncherButton(row("按钮1"), *m_controller); // keeps 700, replaces the notice
    // Gives any resize time to land before the rectangle is read.
    QTest::qWait(200);
    QCOMPARE(windowing::outerRect(*window()->placer()), QRect(154, 66, 716, 700));
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);

    runLauncherButton(row("按钮8"), *m_controller); // keeps the notice
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);
    QCOMPARE(window()->browserBox()->address(), row("按钮8").address);
}

// Escape deletes the window. The next one starts from the designed rectangle and notice with an
// empty page, not from the moved and grown window before it.
void TestBrowserWindow::closeAndReopenStartsFromDesign()
{
    runLauncherButton(row("按钮19"), *m_controller);
    QVERIFY(waitForOuter(QRect(154, 66, 716, 700)));
    moveFrameTo(QPoint(10, 10));
    QPointer<BrowserWindow> first = window();
    QTest::keyClick(window()->actionButton(QStringLiteral("按钮2")), Qt::Key_Escape);
    QTRY_VERIFY(first.isNull());

    QVERIFY(m_controller->openBrowserWindow());
    QVERIFY(waitForOuter(designedRect));
    QCOMPARE(window()->notice()->text(), designedNotice);
    QVERIFY(window()->browserBox()->address().isEmpty());
    QVERIFY(window()->browserBox()->view()->url().isEmpty());
    const QPushButton *button = window()->actionButton(QStringLiteral("按钮1"));
    // At the designed height, 按钮1 lies outside the window.
    QVERIFY(!window()->rect().intersects(button->geometry()));
}

// After a move, growing keeps the top-left corner: 150 + 700 = 850 runs past the 768-pixel screen,
// and the window is not pushed back up.
void TestBrowserWindow::movedWindowGrowsDownwards()
{
    runLauncherButton(row("按钮5"), *m_controller);
    QVERIFY(waitForOuter(designedRect));
    moveFrameTo(QPoint(200, 150));
    QVERIFY(waitForOuter(QRect(200, 150, 716, 636)));
    runLauncherButton(row("按钮8"), *m_controller);
    QVERIFY(waitForOuter(QRect(200, 150, 716, 700))); // past the bottom of the screen
}

void TestBrowserWindow::heightClamped_data()
{
    // The requested height is the outer height, frame included; cornerKept says whether the
    // designed top-left corner must survive.
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<bool>("cornerKept");
    QTest::newRow("negative gives the frame alone") << -5 << 0 << true;
    QTest::newRow("700") << 700 << 700 << true;
    // Far taller than any screen: where it goes is the window manager's choice.
    QTest::newRow("above the limit") << 40000 << 32627 << false;
}

void TestBrowserWindow::heightClamped()
{
    QFETCH(int, requested);
    QFETCH(int, outerHeight);
    QFETCH(bool, cornerKept);
    m_controller->openBrowserWindow();
    QVERIFY(waitForOuter(designedRect));
    // The frame as this window manager draws it, caption and edges together.
    const int frameHeight = windowing::outerRect(*window()->placer()).height() - window()->height();
    // With a frame 24 pixels tall, 700 expects a client height of 676, and -5 expects max(1, 0 -
    // 24) = 1.
    m_controller->setBrowserWindowHeight(requested);
    // A window keeps one row of its own however low it is asked to be.
    QTRY_COMPARE(window()->height(), std::max(1, outerHeight - frameHeight));
    if (cornerKept)
        QCOMPARE(windowing::outerRect(*window()->placer()).topLeft(), designedRect.topLeft());
}

BROWSERWINDOW_TEST_MAIN(TestBrowserWindow)
#include "tst_browserwindow.moc"
