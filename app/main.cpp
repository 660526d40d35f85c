#include "platform/accessibility.h"
#include "app/captionfont.h"
#include "app/frame.h"
#include "app/translations.h"
#include "platform/windowing.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The program places its own windows, which Wayland does not allow.
void chooseX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// Qt aborts when it cannot reach the display; say so plainly and leave instead.
bool displayReachable()
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        return true;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    return ok;
}

// The program writes no files. Mesa, which draws the web engine's OpenGL when
// no GPU driver does, keeps a shader cache under ~/.cache unless told not to;
// set before any thread starts and before the engine's helpers inherit it.
void keepDriversOffTheDisk()
{
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

// With no session bus given, libdbus (which Qt's D-Bus module and the web
// engine use) would start one through dbus-launch ("autolaunch"): that writes
// ~/.dbus/session-bus/<machine>-<display> and leaves a dbus-daemon running after
// the program ends. The program needs no session bus of its own; where none is
// given it asks for none: libdbus cannot connect to "disabled:" and stops
// there. A bus that libdbus finds by itself, the user's $XDG_RUNTIME_DIR/bus,
// is left to it, and a given address is never touched, so screen readers find
// the accessibility bus whenever a session bus exists. Set before any thread
// starts, so the engine and its helpers see the same.
void keepOffAutolaunchedSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    struct stat userBus = {};
    if (!runtimeDir.isEmpty() && stat((runtimeDir + "/bus").constData(), &userBus) == 0 && S_ISSOCK(userBus.st_mode)
        && userBus.st_uid == getuid())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// Said before the application exists, so through the translations directly.
QString noDisplayLine(const tarnelo::Translations &translations)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return translations.translate("tarnelo::Main",
                                      "tarnelo: DISPLAY is not set, so there is no X display to open; start Tarnelo "
                                      "in an X session, or set DISPLAY to a running X server.");
    return translations
        .translate("tarnelo::Main", "tarnelo: cannot open the X display \"%1\"; set DISPLAY to a running X server.")
        .arg(QString::fromLocal8Bit(display));
}

} // namespace

int main(int argc, char *argv[])
{
    chooseX11();
    keepDriversOffTheDisk();
    keepOffAutolaunchedSessionBus();
    tarnelo::Translations translations;
    if (!displayReachable()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplayLine(translations)));
        return EXIT_FAILURE;
    }
    // The engine describes its OpenGL set-up at every start; not for users.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    tarnelo::initialiseWebEngine();
    QApplication app(argc, argv);
    translations.install();
    QApplication::setFont(tarnelo::windowing::defaultGuiFont());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(tarnelo::windowing::applicationIcon());
    tarnelo::accessibility::describeWindows();
    tarnelo::windowing::keepWindowNamesReadable();
    tarnelo::warnWhenNoFontHasTheCaptions(translations);
    tarnelo::Frame frame(&tarnelo::windowing::endProcess);
    return frame.runProgram();
}
