#pragma once

// Whether the web engine will start in this process, as far as its sandbox goes.
//
// The engine (Chromium) runs web pages in sandboxed processes. It refuses to set
// up that sandbox for a process that runs as root, or whose real, effective and
// saved user or group ids differ (a set-user-ID or set-group-ID start), and then
// ends the whole process with exit code 1 the moment it starts, that is at the
// first launcher click. It does not refuse when its sandbox is switched off:
// QTWEBENGINE_DISABLE_SANDBOX set (to any value, even empty), or --no-sandbox
// among its switches. Its switches are QTWEBENGINE_CHROMIUM_FLAGS when that is
// set, otherwise the program's arguments after --webEngineArgs. Tarnelo never
// switches the sandbox off itself; it finds the refusal before the engine
// starts, so that it can say why instead of vanishing.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnelo {

struct ProcessIds {
    unsigned realUid = 0, effectiveUid = 0, savedUid = 0;
    unsigned realGid = 0, effectiveGid = 0, savedGid = 0;
};

struct EngineStart {
    ProcessIds ids;
    bool disableSandboxSet = false; // QTWEBENGINE_DISABLE_SANDBOX
    std::optional<QString> chromiumFlags; // QTWEBENGINE_CHROMIUM_FLAGS, when set
    QStringList arguments; // the program's, its name first
};

enum class SandboxRefusal {
    None, // the engine starts (or does not care about the sandbox)
    Root, // running as root
    MixedIds, // real, effective and saved ids differ
};

SandboxRefusal sandboxRefusal(const EngineStart &start);

} // namespace tarnelo
