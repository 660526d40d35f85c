#pragma once

// What the browser window tests share: the launcher's controller and the web
// engine module it opens windows with, and the ways to wait for, move and read
// the window it opens.

#include "platform/accessibility.h"
#include "platform/windowing.h"
#include "browser/browserwindowcontroller.h"
#include "core/lastresponseaccess.h"
#include "launcher/launcherbuttons.h"
#include "resources/windowdefinitions.h"
#include "webengine/browserbox.h"
#include "webengine/browserwindow.h"
#include "webengine/noticelabel.h"
#include "webengine/webenginemodule.h"
#include "controlnamed.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace {

using namespace tarnelo;

const QRect designedRect(154, 66, 716, 636); // centred on 1024 x 768
const QString designedNotice = QString::fromUtf8("如果点亮失败,尝试重试即可！");

inline const ControlDefinition &row(const char *name)
{
    return *testing::controlNamed(launcherWindowDefinition(), name);
}

inline int browserWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<BrowserWindow *>(w) && w->isVisible() ? 1 : 0;
    return count;
}

// Where the engine would keep an action's answer; these tests press no action.
class UnusedLastResponse final : public LastResponseAccess
{
public:
    void assign(const QString &) override {}
    QString read() const override { return {}; }
};

// The launcher's side of the browser window, on one web engine module for the
// whole test run. A test class derives from it beside QObject.
class BrowserWindowFixture
{
protected:
    // After the screen check of initTestCase; `owner` owns the controller.
    void openEngine(QObject *owner)
    {
        QApplication::setFont(windowing::defaultGuiFont());
        accessibility::describeWindows();
        m_engine = std::make_unique<WebEngineModule>(m_lastResponse);
        m_controller = new BrowserWindowController([this] { return m_engine.get(); }, owner);
    }

    void closeEngine()
    {
        closeWindow();
        m_engine.reset(); // after its last window
    }

    void closeWindow()
    {
        if (QPointer<BrowserWindow> w = window()) {
            w->close();
            QTRY_VERIFY(w.isNull());
        }
    }

    BrowserWindow *window() const { return qobject_cast<BrowserWindow *>(m_controller->window()); }
    bool waitForOuter(const QRect &outer) const
    {
        if (QTest::qWaitFor([&] { return window() && windowing::outerRect(*window()->placer()) == outer; }, 5000))
            return true;
        if (window())
            qWarning() << "outer rectangle" << windowing::outerRect(*window()->placer());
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

    UnusedLastResponse m_lastResponse;
    std::unique_ptr<WebEngineModule> m_engine;
    BrowserWindowController *m_controller = nullptr;
};

} // namespace

// Web views in several windows share one OpenGL context.
#define BROWSERWINDOW_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
