// The browser window's contents as the launcher drives it, on the X server with
// openbox and the real web engine: the notice's repaint, the keyboard inside the
// page, new windows handed to the desktop, and what screen readers are told.

#include "browserwindowfixture.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QPushButton>
#include <QWebEngineProfile>
#include <QWindow>

namespace {

// Opens links in a test slot instead of the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Registering for http sends QDesktopServices::openUrl calls for http addresses to the open
    // slot; the destructor unregisters, so no later call reaches a destroyed object.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    // Every address handed over, in order.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Uses the same fixture as the window tests: the engine lives for the whole run, and each test's
// window is closed after it.
class TestBrowserWindowPage : public QObject, private BrowserWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void noticeRepaint();
    void keyboardInsidePage();
    void newWindowGoesToDesktop();
    void newWindowLoopIsNotAFlood();
    void describedToScreenReaders();
};

void TestBrowserWindowPage::initTestCase()
{
    // The designed rectangle used below is centred on this screen.
    if (windowing::primaryScreenSize() != QSize(1024, 768))
        QSKIP("expects a 1024 x 768 screen");
    openEngine(this);
}

void TestBrowserWindowPage::cleanupTestCase()
{
    closeEngine();
}

void TestBrowserWindowPage::cleanup()
{
    closeWindow();
}

// An empty notice must paint plain background, and a short notice shown after a long one must
// leave no trace of the longer text.
void TestBrowserWindowPage::noticeRepaint()
{
    m_controller->openBrowserWindow();
    QVERIFY(waitForOuter(designedRect));
    // A lambda, so the background can be const once the notice is cleared.
    const QImage background = [&] {
        m_controller->showNotice(QString());
        return noticePixels();
    }();
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x)
            QVERIFY(background.pixelColor(x, y) == QColor(236, 236, 236));
    }

    m_controller->showNotice(row("按钮2").notice); // the longest notice
    const QImage longText = noticePixels();
    QVERIFY(longText != background);
    m_controller->showNotice(QStringLiteral("短"));
    const QImage shortText = noticePixels();
    // Two extra pixels allow for antialiasing past the glyph's advance.
    const int shortWidth = window()->notice()->fontMetrics().horizontalAdvance(QStringLiteral("短")) + 2;
    int redPixels = 0;
    for (int y = 0; y < shortText.height(); ++y) {
        for (int x = 0; x < shortText.width(); ++x) {
            const QColor c = shortText.pixelColor(x, y);
            // Right of the short text, anything but background is left over from the longer
            // notice.
            if (x >= shortWidth)
                QVERIFY2(c == QColor(236, 236, 236), qPrintable(QString("trace at %1,%2").arg(x).arg(y)));
            else
                redPixels += c.red() > 200 && c.green() < 120 ? 1 : 0;
        }
    }
    QVERIFY(redPixels > 5); // the new text is there, in red over the background
}

void TestBrowserWindowPage::keyboardInsidePage()
{
    m_controller->openBrowserWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QWebEngineView *view = window()->browserBox()->view();
    bool loaded = false;
    // Only a successful load sets the flag.
    connect(view, &QWebEngineView::loadFinished, this, [&loaded](bool ok) { loaded = ok; });
    view->setHtml(QStringLiteral("<input id=a autofocus><input id=b>"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 15000);
    window()->browserBox()->setFocus();
    // Focus may land on the view or on a widget inside it.
    QTRY_VERIFY(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view);

    // Tab leaves the page for 按钮1 instead of moving to the page's next field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window()->actionButton(QStringLiteral("按钮1")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window()->actionButton(QStringLiteral("按钮2")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window()->actionButton(QStringLiteral("按钮3")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view);
    // Backtab from inside the page goes back to the last button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window()->actionButton(QStringLiteral("按钮3")));
    // Tab moves back into the page, so the Escape below is pressed with focus inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QPointer<BrowserWindow> w = window();
    // Escape from inside the page closes and deletes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
}

void TestBrowserWindowPage::newWindowGoesToDesktop()
{
    UrlCatcher catcher;
    // The page clicks its own target=_blank link as it loads. The address must reach the desktop
    // handler, and no second browser window may open.
    QVERIFY(openWithPage(QStringLiteral("<a id=l href='http://example.invalid/elsewhere' target=_blank>x</a>"
                                        "<script>document.getElementById('l').click()</script>")));
    // Polled, because the hand-off arrives after the page has loaded.
    QTRY_COMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first(), QUrl(QStringLiteral("http://example.invalid/elsewhere")));
    QCOMPARE(browserWindowCount(), 1);
}

// A script opening windows in a loop hands the desktop one address, not hundreds
// of desktop browser processes.
void TestBrowserWindowPage::newWindowLoopIsNotAFlood()
{
    UrlCatcher catcher;
    // The title is set only after the loop, so seeing it proves all 200 calls ran.
    QWebEngineView *view = openWithPage(
        QStringLiteral("<script>for (let i = 0; i < 200; ++i) window.open('http://example.invalid/' + i);"
                       "document.title = 'looped'</script>"));
    QVERIFY(view);
    QTRY_COMPARE(view->title(), QStringLiteral("looped"));
    // Leaves time for any late hand-offs before the list is compared.
    QTest::qWait(500);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/0"))});
    QCOMPARE(browserWindowCount(), 1);
}

void TestBrowserWindowPage::describedToScreenReaders()
{
    // Once 按钮7 has opened the window, the window, the notice and 按钮3 are each checked for the role
    // and name a screen reader gets.
    runLauncherButton(row("按钮7"), *m_controller);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QAccessibleInterface *described = QAccessible::queryAccessibleInterface(window());
    QCOMPARE(described->role(), QAccessible::Window);
    QCOMPARE(described->text(QAccessible::Name), QString::fromUtf8("如果点亮图标失败，多尝试几次即可！"));
    const QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(window()->notice());
    QCOMPARE(notice->role(), QAccessible::StaticText);
    QCOMPARE(notice->text(QAccessible::Name), designedNotice);
    const QAccessibleInterface *button
        = QAccessible::queryAccessibleInterface(window()->actionButton(QStringLiteral("按钮3")));
    QCOMPARE(button->role(), QAccessible::PushButton);
    QCOMPARE(button->text(QAccessible::Name), QString::fromUtf8("点亮QQ播客"));
}

BROWSERWINDOW_TEST_MAIN(TestBrowserWindowPage)
#include "tst_browserwindowpage.moc"
