/*
 * Checks, before the web engine starts, whether its sandbox would refuse to start, and if so
 * explains why in the cannot-open box instead of letting the engine end the program. It gathers
 * this process's user and group ids, the two engine environment variables and the arguments into
 * an EngineStart. sandboxRefusal judges that record. A refusal picks a reason and advice text,
 * both translated.
 */
#include "app/sandboxcheck.h"

#include "app/cannotopenbox.h"
#include "core/enginesandbox.h"

#include <QCoreApplication>

#include <unistd.h>

namespace tarnelo {
namespace {

EngineStart thisProcess()
{
    EngineStart start;
    // The real, effective and saved ids for both user and group are gathered, so the judge can
    // tell running as root from changed ids.
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    getresuid(&ruid, &euid, &suid);
    getresgid(&rgid, &egid, &sgid);
    start.ids = {ruid, euid, suid, rgid, egid, sgid};
    start.disableSandboxSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    // chromiumFlags is assigned only when the variable exists, so an unset variable stays apart
    // from one set to an empty value.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        start.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    start.arguments = QCoreApplication::arguments();
    return start;
}

QString why(SandboxRefusal refusal)
{
    // Any refusal other than Root gets the changed-ids text.
    if (refusal == SandboxRefusal::Root)
        return QCoreApplication::translate("tarnelo::SandboxCheck",
                                           "Tarnelo is running as root, and its web engine does not start its sandbox, "
                                           "which keeps web pages apart from the rest of the system, as root.");
    return QCoreApplication::translate(
        "tarnelo::SandboxCheck",
        "Tarnelo was started with changed user or group ids (set-user-ID or set-group-ID), "
        "and its web engine does not start its sandbox, which keeps web pages apart from "
        "the rest of the system, that way.");
}

QString whatToDo(SandboxRefusal refusal)
{
    return refusal == SandboxRefusal::Root
        ? QCoreApplication::translate("tarnelo::SandboxCheck",
                                      "Start Tarnelo as a normal user. If it has to run as root, set "
                                      "QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages "
                                      "then run without that protection.")
        : QCoreApplication::translate("tarnelo::SandboxCheck",
                                      "Start Tarnelo as a normal user, without set-user-ID or set-group-ID. Or set "
                                      "QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages "
                                      "then run without that protection.");
}

} // namespace

bool webEngineSandboxCanStart()
{
    // The process is read afresh on each call.
    const SandboxRefusal refusal = sandboxRefusal(thisProcess());
    if (refusal == SandboxRefusal::None)
        return true;
    tellBrowserCannotOpen(why(refusal), whatToDo(refusal));
    return false;
}

} // namespace tarnelo
