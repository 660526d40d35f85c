// The entry point of the web engine module; see browser/browserengine.h.

#include "webengine/webenginebrowser.h"
#include "webengine/webenginecoreinit.h"

extern "C" Q_DECL_EXPORT tarnelo::BrowserEngine *tarnelo_create_browser_engine(tarnelo::LastResponseSlot &lastResponse)
{
    QtWebEngineCore::initialize();
    return new tarnelo::WebEngineBrowser(lastResponse); // owned by whoever loaded the module
}
