#include "browser/browserwindowcontroller.h"

#include "platform/windowing.h"
#include "browser/browserengine.h"
#include "core/geometry.h"

namespace tarnelo {

BrowserWindowController::BrowserWindowController(std::function<BrowserEngine *()> engine, QObject *parent)
    : QObject(parent), m_engine(std::move(engine))
{
}

bool BrowserWindowController::openBrowserWindow()
{
    if (m_window) {
        windowing::restoreOrActivate(m_window);
        return true;
    }
    BrowserEngine *engine = m_engine();
    if (!engine)
        return false;
    m_contents = engine->createBrowserWindow();
    m_window = m_contents->widget();
    Q_EMIT windowCreated(m_window);
    m_window->show();
    m_window->activateWindow();
    return true;
}

void BrowserWindowController::setBrowserAddress(const QByteArray &address)
{
    if (BrowserWindowInterface *window = openWindow())
        window->navigate(address);
}

void BrowserWindowController::showNotice(const QString &text)
{
    openBrowserWindow();
    if (BrowserWindowInterface *window = openWindow())
        window->showNotice(text);
}

void BrowserWindowController::setBrowserWindowHeight(int height)
{
    if (m_window)
        windowing::setOuterHeight(m_window, clampBrowserHeight(height));
}

} // namespace tarnelo
