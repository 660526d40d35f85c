// The browser window as the launcher drives it: real windows on the X server with
// openbox and the real web engine. Pages load from nowhere here (the service
// hosts do not resolve); what the server sees is covered end to end.

#include "platform/accessibility.h"
#include "platform/windowing.h"
#include "browser/browserwindowcontroller.h"
#include "core/lastresponseslot.h"
#include "launcher/guidebuttons.h"
#include "resources/windowdefinitions.h"
#include "webengine/browserbox.h"
#include "webengine/browserwindow.h"
#include "webengine/noticelabel.h"
#include "webengine/webenginemodule.h"
#include "controlnamed.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace tarnelo;

namespace {

const QRect designedRect(154, 66, 716, 636); // centred on 1024 x 768
const QString designedNotice = QString::fromUtf8("如果点亮失败,尝试重试即可！");

const ControlDefinition &row(const char *name)
{
    return *testing::controlNamed(launcherWindowDefinition(), name);
}

int browserWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<BrowserWindow *>(w) && w->isVisible() ? 1 : 0;
    return count;
}

// Where the engine would keep an action's answer; these tests press no action.
class UnusedResponseSlot final : public LastResponseSlot
{
public:
    void assign(const QString &) override {}
    QString read() const override { return {}; }
};

// Opens links in a test slot instead of the desktop's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestBrowserWindow : public QObject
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
    void noticeRepaint();
    void keyboardInsidePage();
    void newWindowGoesToDesktop();
    void newWindowLoopIsNotAFlood();
    void describedToScreenReaders();

private:
    BrowserWindow *window() const { return qobject_cast<BrowserWindow *>(m_controller->window()); }
    bool waitForOuter(const QRect &outer) const
    {
        if (QTest::qWaitFor([&] { return window() && windowing::outerRect(window()) == outer; }, 5000))
            return true;
        if (window())
            qWarning() << "outer rectangle" << windowing::outerRect(window());
        return false;
    }
    // As the user drags it, some time after it opened: the frame's corner goes there.
    void moveFrameTo(const QPoint &corner) const
    {
        QTest::qWait(300);
        window()->move(corner);
    }
    QImage noticePixels() const
    {
        QTest::qWait(250);
        NoticeLabel *n = window()->notice();
        return window()->screen()->grabWindow(window()->winId(), n->x(), n->y(), n->width(), n->height()).toImage();
    }

    // Opens the browser window on `html`, as if served from http://example.invalid/;
    // its view once the page has loaded, nullptr if it did not load in time.
    QWebEngineView *openWithPage(const QString &html) const
    {
        m_controller->openBrowserWindow();
        QWebEngineView *view = window()->browserBox()->view();
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->setHtml(html, QUrl(QStringLiteral("http://example.invalid/")));
        // Signal by signal: a page that keeps the engine busy never lets one long
        // processEvents call return.
        const auto loaded = [&finished] {
            return std::any_of(finished.cbegin(), finished.cend(),
                               [](const QList<QVariant> &signal) { return signal[0].toBool(); });
        };
        const QDeadlineTimer deadline(15000);
        while (!loaded()) {
            if (deadline.hasExpired() || !finished.wait(int(deadline.remainingTime())))
                return nullptr;
        }
        return view;
    }

    UnusedResponseSlot m_lastResponse;
    std::unique_ptr<WebEngineModule> m_engine;
    BrowserWindowController *m_controller = nullptr;
};

void TestBrowserWindow::initTestCase()
{
    if (windowing::primaryScreenSize() != QSize(1024, 768))
        QSKIP("expects a 1024 x 768 screen");
    QApplication::setFont(windowing::defaultGuiFont());
    accessibility::describeWindows();
    m_engine = std::make_unique<WebEngineModule>(m_lastResponse);
    m_controller = new BrowserWindowController([this] { return m_engine.get(); }, this);
}

void TestBrowserWindow::cleanupTestCase()
{
    cleanup();
    m_engine.reset(); // after its last window
}

void TestBrowserWindow::cleanup()
{
    if (QPointer<BrowserWindow> w = window()) {
        w->close();
        QTRY_VERIFY(w.isNull());
    }
}

void TestBrowserWindow::guideClickOnClosedWindow_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const ControlDefinition &c : launcherWindowDefinition().controls) {
        if (c.click == ClickAction::Guide)
            QTest::newRow(c.name) << QByteArray(c.name);
    }
}

void TestBrowserWindow::guideClickOnClosedWindow()
{
    QFETCH(QByteArray, name);
    const ControlDefinition &r = row(name.constData());
    runLauncherButton(r, *m_controller);
    QVERIFY(window());
    QVERIFY(waitForOuter(designedRect));
    QCOMPARE(window()->notice()->text(), QString::fromUtf8(r.notice));
    QCOMPARE(window()->browserBox()->address(), QByteArray(r.address));
    QCOMPARE(browserWindowCount(), 1);
}

void TestBrowserWindow::reopenWhileOpen()
{
    runLauncherButton(row("按钮1"), *m_controller);
    QPointer<BrowserWindow> first = window();
    QVERIFY(waitForOuter(designedRect));
    moveFrameTo(QPoint(100, 40));
    QVERIFY(waitForOuter(QRect(100, 40, 716, 636)));

    QWidget other;
    other.setGeometry(300, 300, 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    QVERIFY(m_controller->openBrowserWindow());
    QCOMPARE(window(), first.data());
    QCOMPARE(browserWindowCount(), 1);
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QCOMPARE(windowing::outerRect(window()), QRect(100, 40, 716, 636));
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);
    QCOMPARE(window()->browserBox()->address(), row("按钮1").address);
}

void TestBrowserWindow::reopenWhileMinimised()
{
    runLauncherButton(row("按钮2"), *m_controller);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->showMinimized();
    QTRY_VERIFY(window()->isMinimized());
    m_controller->openBrowserWindow();
    QTRY_VERIFY(!window()->isMinimized());
    QTRY_VERIFY(window()->isVisible());
    QCOMPARE(window()->notice()->text(), row("按钮2").notice);
}

void TestBrowserWindow::revealAndGuideHeights()
{
    runLauncherButton(row("按钮7"), *m_controller);
    QVERIFY(waitForOuter(QRect(154, 66, 716, 700)));
    QCOMPARE(window()->notice()->text(), designedNotice);
    for (const char *name : {"按钮1", "按钮2", "按钮3"}) {
        const QPushButton *button = window()->actionButton(QString::fromUtf8(name));
        QVERIFY2(window()->rect().contains(button->geometry()), name);
    }

    runLauncherButton(row("按钮1"), *m_controller); // keeps 700, replaces the notice
    QTest::qWait(200);
    QCOMPARE(windowing::outerRect(window()), QRect(154, 66, 716, 700));
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);

    runLauncherButton(row("按钮8"), *m_controller); // keeps the notice
    QCOMPARE(window()->notice()->text(), row("按钮1").notice);
    QCOMPARE(window()->browserBox()->address(), row("按钮8").address);
}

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
    QVERIFY(!window()->rect().intersects(button->geometry()));
}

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
    const int frameHeight = windowing::outerRect(window()).height() - window()->height();
    m_controller->setBrowserWindowHeight(requested);
    // A window keeps one row of its own however low it is asked to be.
    QTRY_COMPARE(window()->height(), std::max(1, outerHeight - frameHeight));
    if (cornerKept)
        QCOMPARE(windowing::outerRect(window()).topLeft(), designedRect.topLeft());
}

void TestBrowserWindow::noticeRepaint()
{
    m_controller->openBrowserWindow();
    QVERIFY(waitForOuter(designedRect));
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
    const int shortWidth = window()->notice()->fontMetrics().horizontalAdvance(QStringLiteral("短")) + 2;
    int redPixels = 0;
    for (int y = 0; y < shortText.height(); ++y) {
        for (int x = 0; x < shortText.width(); ++x) {
            const QColor c = shortText.pixelColor(x, y);
            if (x >= shortWidth)
                QVERIFY2(c == QColor(236, 236, 236), qPrintable(QString("trace at %1,%2").arg(x).arg(y)));
            else
                redPixels += c.red() > 200 && c.green() < 120 ? 1 : 0;
        }
    }
    QVERIFY(redPixels > 5); // the new text is there, in red over the background
}

void TestBrowserWindow::keyboardInsidePage()
{
    m_controller->openBrowserWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QWebEngineView *view = window()->browserBox()->view();
    bool loaded = false;
    connect(view, &QWebEngineView::loadFinished, this, [&loaded](bool ok) { loaded = ok; });
    view->setHtml(QStringLiteral("<input id=a autofocus><input id=b>"));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 15000);
    window()->browserBox()->setFocus();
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window()->actionButton(QStringLiteral("按钮3")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QPointer<BrowserWindow> w = window();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(w.isNull());
}

void TestBrowserWindow::newWindowGoesToDesktop()
{
    UrlCatcher catcher;
    QVERIFY(openWithPage(QStringLiteral("<a id=l href='http://example.invalid/elsewhere' target=_blank>x</a>"
                                        "<script>document.getElementById('l').click()</script>")));
    QTRY_COMPARE(catcher.opened.size(), 1);
    QCOMPARE(catcher.opened.first(), QUrl(QStringLiteral("http://example.invalid/elsewhere")));
    QCOMPARE(browserWindowCount(), 1);
}

// A script opening windows in a loop hands the desktop one address, not hundreds
// of desktop browser processes.
void TestBrowserWindow::newWindowLoopIsNotAFlood()
{
    UrlCatcher catcher;
    QWebEngineView *view = openWithPage(
        QStringLiteral("<script>for (let i = 0; i < 200; ++i) window.open('http://example.invalid/' + i);"
                       "document.title = 'looped'</script>"));
    QVERIFY(view);
    QTRY_COMPARE(view->title(), QStringLiteral("looped"));
    QTest::qWait(500);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/0"))});
    QCOMPARE(browserWindowCount(), 1);
}

void TestBrowserWindow::describedToScreenReaders()
{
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

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestBrowserWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browserwindow.moc"
