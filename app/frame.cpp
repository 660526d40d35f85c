#include "app/frame.h"

#include "app/moduleloader.h"
#include "app/sandboxcheck.h"
#include "app/webaccessibility.h"
#include "platform/skinstyle.h"
#include "platform/windowing.h"
#include "browser/browsermodule.h"
#include "browser/browserwindowcontroller.h"
#include "launcher/bannerimage.h"
#include "launcher/launcherbuttons.h"
#include "launcher/launcherwindow.h"

#include <QApplication>

#include <filesystem>
#include <utility>

namespace tarnelo {

namespace {

bool softwareRendering()
{
    return qgetenv("QT_QUICK_BACKEND") == "software";
}

// A GPU shows up as its device nodes; without any, Chromium draws in software.
bool gpuPresent()
{
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error);
}

} // namespace

void initialiseWebEngine()
{
    // A web engine drawing with the GPU shares its OpenGL contexts with the
    // widgets, and Qt needs to know before the application object exists. The
    // shared context loads the OpenGL driver at once; when rendering is software
    // only, nothing is shared and the launcher starts without it. Without a GPU
    // that driver would only be Mesa's software one, loaded for nothing (about
    // 60 MiB and 60 ms before the launcher shows), so the engine is then drawn
    // by Qt Quick's software renderer, unless the user chose a renderer.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && !gpuPresent())
        qputenv("QT_QUICK_BACKEND", "software");
    if (!softwareRendering())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

Frame::Frame(EndProcess endProcess) : m_endProcess(std::move(endProcess))
{
    m_browser = new BrowserWindowController([this] { return browserModule(); }, this);
    connect(m_browser, &BrowserWindowController::windowCreated, this, &Frame::addLoadedWindow);
}

Frame::~Frame() = default;

int Frame::runProgram()
{
    initGlobals();
    registerCleanup(&Frame::releaseGlobals);
    loadStartupWindow();
    m_loopRunning = true;
    if (!m_loadedWindows.isEmpty())
        runEventLoop();
    endProgram(0);
    return 0; // reached only when endProgram was given a returning endProcess
}

void Frame::initGlobals()
{
    m_lastResponse.assign(QString());
}

void Frame::registerCleanup(std::function<void()> routine)
{
    if (std::exchange(m_cleanupRegistered, true))
        return;
    m_cleanup = std::move(routine);
}

void Frame::releaseGlobals()
{
    releaseLastResponseText();
}

void Frame::loadStartupWindow()
{
    auto *launcher = new LauncherWindow(bannerJpegBytes(), bannerJpegAt2xBytes());
    m_launcher = launcher;
    connect(launcher, &LauncherWindow::created, this, &Frame::onLauncherCreated);
    connect(launcher, &LauncherWindow::closing, this, &Frame::onLauncherDestroying);
    bindLauncherButtons(*launcher, *m_browser);
    addLoadedWindow(launcher);
    launcher->present();
}

void Frame::runEventLoop()
{
    QApplication::exec();
}

void Frame::onLauncherCreated()
{
    applySkinStyle(1);
}

void Frame::onLauncherDestroying()
{
    endProgram(0);
}

void Frame::endProgram(int exitCode)
{
    if (!m_ending) {
        m_ending = true;
        // The launcher is already on its way out (this runs from its close); every
        // other window is destroyed here, the browser window with its web view.
        for (const QPointer<QWidget> &window : QList(m_loadedWindows)) {
            if (!window)
                continue;
            window->hide();
            if (window != m_launcher)
                delete window.data();
        }
        if (auto cleanup = std::exchange(m_cleanup, nullptr))
            cleanup();
        // The pages went with their windows above; the profile goes after them.
        m_module.reset();
    }
    m_endProcess(exitCode);
}

BrowserModule *Frame::browserModule()
{
    // The engine ends the whole process when it cannot start its sandbox: ask first.
    if (!m_module && !m_ending && webEngineSandboxCanStart()) {
        showWebPagesToAssistiveTechnology();
        m_module = loadBrowserModule(m_lastResponse);
    }
    return m_module.get();
}

void Frame::addLoadedWindow(QWidget *window)
{
    m_loadedWindows.append(window);
    connect(window, &QObject::destroyed, this, &Frame::handleWindowDestroyed);
}

void Frame::handleWindowDestroyed(QObject *window)
{
    m_loadedWindows.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
    if (m_loadedWindows.isEmpty() && m_loopRunning)
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
}

} // namespace tarnelo
