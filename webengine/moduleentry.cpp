// The entry point of the web engine module; see browser/browsermodule.h.

#include "webengine/webenginemodule.h"
#include "webengine/webenginecoreinit.h"

extern "C" Q_DECL_EXPORT tarnelo::BrowserModule *tarnelo_create_browser_module(tarnelo::LastResponseAccess &lastResponse)
{
    QtWebEngineCore::initialize();
    return new tarnelo::WebEngineModule(lastResponse); // owned by whoever loaded the module
}
