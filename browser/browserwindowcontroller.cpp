/*
 * Drives the one browser window for the launcher. openBrowserWindow asks the module callback for a
 * module only when no window is alive, builds a window, announces it through windowCreated and
 * then shows it. m_window is a QPointer, so it clears itself when the self-owning window is
 * destroyed, and openWindow then stops handing out the stale m_contents. The other three
 * operations act only through openWindow.
 */
#include "browser/browserwindowcontroller.h"

#include "platform/windowing.h"
#include "browser/browsermodule.h"
#include "browser/browserwindowhandle.h"
#include "core/geometry.h"

namespace tarnelo {

BrowserWindowController::BrowserWindowController(std::function<BrowserModule *()> module, QObject *parent)
    : QObject(parent), m_module(std::move(module))
{
}

bool BrowserWindowController::openBrowserWindow()
{
    // A live window is raised instead of rebuilt, so repeated opens never stack windows.
    if (m_window) {
        windowing::restoreOrActivate(m_window);
        return true;
    }
    BrowserModule *module = m_module();
    // The module is fetched only when a window must be built; without one the open fails and
    // nothing is emitted.
    if (!module)
        return false;
    m_contents = module->createBrowserWindow();
    m_window = m_contents->widget();
    // Emitted before show, so listeners can place or track the widget before it first appears.
    Q_EMIT windowCreated(m_window);
    m_window->show();
    m_window->activateWindow();
    return true;
}

void BrowserWindowController::setBrowserAddress(const QByteArray &address)
{
    // Navigating opens no window; with none open, the address is dropped.
    if (BrowserWindowHandle *window = openWindow())
        window->navigate(address);
}

void BrowserWindowController::showNotice(const QString &text)
{
    // A notice opens or raises the window first, so it shows even when no window was open; it is
    // dropped only if the module cannot be had.
    openBrowserWindow();
    if (BrowserWindowHandle *window = openWindow())
        window->showNotice(text);
}

void BrowserWindowController::setBrowserWindowHeight(int height)
{
    // The height is clamped before it reaches the window; with no window open it is dropped.
    if (BrowserWindowHandle *window = openWindow())
        window->setOuterHeight(clampBrowserHeight(height));
}

} // namespace tarnelo
