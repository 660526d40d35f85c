#pragma once

// The application frame: brings the program up in a fixed order, keeps the set
// of loaded windows, owns the web engine with the actions' HTTP client (loaded
// when the browser window is first needed) and the one global text, and ends
// the program in order: windows, clean-up, web engine, process.
//
// Closing the launcher ends the program: its `closing` signal, raised just
// before the window goes, reaches onLauncherDestroying, which calls
// endProgram(0); that does not return.

#include "app/lastresponsetext.h"
#include "launcher/launcherwindow.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace tarnelo {

class BrowserModule;
class BrowserWindowController;

class Frame : public QObject
{
    Q_OBJECT

public:
    using EndProcess = std::function<void(int exitCode)>;

    // `endProcess` ends the process and never returns; a test may pass one that
    // does.
    explicit Frame(EndProcess endProcess);
    ~Frame() override;

    int runProgram();

    void initGlobals();
    // The clean-up slot holds one routine and is filled once: a later call is
    // refused and leaves the first routine in place. The end sequence runs it
    // at most once.
    void registerCleanup(std::function<void()> routine);
    static void releaseGlobals();
    void loadStartupWindow();
    void runEventLoop();
    void onLauncherCreated();
    void onLauncherDestroying();
    void endProgram(int exitCode);

    const QList<QPointer<QWidget>> &loadedWindows() const { return m_loadedWindows; }
    LauncherWindow *launcher() const { return m_launcher; }
    BrowserWindowController *browser() const { return m_browser; }
    // Loads the web engine module on first use; nullptr when it cannot be loaded.
    BrowserModule *browserModule();
    bool browserModuleLoaded() const { return m_module != nullptr; }

private:
    void addLoadedWindow(QWidget *window);
    void handleWindowDestroyed(QObject *window);

    EndProcess m_endProcess;
    std::function<void()> m_cleanup;
    bool m_cleanupRegistered = false;
    bool m_loopRunning = false;
    bool m_ending = false;
    QList<QPointer<QWidget>> m_loadedWindows;
    QPointer<LauncherWindow> m_launcher;
    BrowserWindowController *m_browser = nullptr;
    GlobalLastResponse m_lastResponse; // the engine writes it: declared first, so it outlives the engine
    std::unique_ptr<BrowserModule> m_module;
};

// Process-wide web engine set-up; must run before the QApplication exists.
void initialiseWebEngine();

} // namespace tarnelo
