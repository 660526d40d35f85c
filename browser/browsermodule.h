#pragma once

// The browser side of the program comes in two halves. This folder, browser/,
// is what the launcher sees and links: the four operations it performs on the
// browser window (BrowserWindowController), the module as an interface
// (BrowserModule) and one window the module built (BrowserWindowHandle). None
// of it names a web engine or HTTP type. The other half, webengine/, is the
// module itself (tarnelo_webengine.so, WebEngineModule), which the frame loads
// when the browser window is first needed, so the launcher starts without it:
// the web profile and its cookie copy, the HTTP client of the action buttons,
// and the browser windows with their web views.
//
// The module is given what it needs when it is made (the access to the one
// global) and binds the action buttons of its windows itself: an action click
// never leaves the module.

namespace tarnelo {

class BrowserWindowHandle;
class LastResponseAccess;

class BrowserModule
{
public:
    virtual ~BrowserModule() = default;

    // A browser window built from its definition, placed and not yet shown;
    // its action buttons already run their actions.
    virtual BrowserWindowHandle *createBrowserWindow() = 0;
};

// The module's one entry point. The module it makes writes each action's
// answer into `lastResponse`, which must outlive it.
using CreateBrowserModule = BrowserModule *(*)(LastResponseAccess &lastResponse);
inline constexpr char createBrowserModuleSymbol[] = "tarnelo_create_browser_module";

} // namespace tarnelo
