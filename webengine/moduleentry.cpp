// The entry point of the web engine module; see browser/browsermodule.h.

#include "webengine/webenginemodule.h"
#include "webengine/webenginecoreinit.h"

using tarnelo::BrowserModule;
using tarnelo::LastResponseAccess;

extern "C" Q_DECL_EXPORT BrowserModule *tarnelo_create_browser_module(LastResponseAccess &lastResponse)
{
    QtWebEngineCore::initialize();
    return new tarnelo::WebEngineModule(lastResponse); // owned by whoever loaded the module
}
