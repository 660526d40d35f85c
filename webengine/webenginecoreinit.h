#pragma once

// QtWebEngineCore::initialize(): the engine's own process-wide set-up (it makes
// the OpenGL context that its compositor shares). It runs by itself only for
// programs that link the engine and so start it before their application
// object; this module is loaded later and has to ask for it.
//
// libQt6WebEngineCore exports the function, but no header that Qt 6.4 installs
// declares it (Qt's own modules declare it where they call it). Hence this one
// declaration, which must match the exported symbol; webengine/CMakeLists.txt
// checks at configure time that the installed Qt still exports it.

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace QtWebEngineCore {
Q_WEBENGINECORE_EXPORT void initialize();
} // namespace QtWebEngineCore
