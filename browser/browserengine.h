#pragma once

// The web engine behind the browser window, and the HTTP client of its action
// buttons, as the rest of the program sees them. Both live in a module of their
// own that the frame loads when the browser window is first needed, so the
// launcher starts without either; only this header, which names no web engine
// or HTTP type, is shared with the module.
//
// The module is given what it needs when it is made (the slot of the one
// global) and binds the action buttons of its windows itself: an action click
// never leaves the module.

#include <QByteArray>
#include <QString>

class QWidget;

namespace tarnelo {

class LastResponseSlot;

// A browser window that the engine built. The window owns itself (it is
// destroyed when it is closed); the program places, shows and tracks its
// widget, and must not use this interface once that widget is gone.
class BrowserWindowInterface
{
public:
    // The top-level widget.
    virtual QWidget *widget() = 0;
    // Starts navigating to `address`; returns at once.
    virtual void navigate(const QByteArray &address) = 0;
    virtual void showNotice(const QString &text) = 0;

protected:
    ~BrowserWindowInterface() = default; // never deleted through this interface
};

class BrowserEngine
{
public:
    virtual ~BrowserEngine() = default;

    // A browser window built from its definition, placed and not yet shown;
    // its action buttons already run their actions.
    virtual BrowserWindowInterface *createBrowserWindow() = 0;
};

// The module's one entry point. The engine it makes writes each action's answer
// into `lastResponse`, which must outlive it.
using CreateBrowserEngine = BrowserEngine *(*)(LastResponseSlot &lastResponse);
inline constexpr char createBrowserEngineSymbol[] = "tarnelo_create_browser_engine";

} // namespace tarnelo
