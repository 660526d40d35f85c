/*
 * Turns the start-up readings into what the web engine's environment needs: one setting, only
 * while Qt's bridge is on and the user set nothing of their own.
 */
#include "core/webaccessibility.h"

#include "core/engineswitches.h"

namespace tarnelo {

bool assistiveTechnologyOn(const AccessibilityStart &start)
{
    return start.alwaysOnSet || start.busIsEnabled || start.busScreenReaderEnabled;
}

QList<EnvironmentSetting> webAccessibilityEnvironment(const AccessibilityStart &start)
{
    if (!assistiveTechnologyOn(start) || start.engineVariableSet)
        return {};
    const QStringList switches = engineSwitches(start.chromiumFlags, start.arguments);
    // Either switch, found in the flags variable or in the arguments, is the user's own choice and
    // wins.
    if (hasEngineSwitch(switches, u"force-renderer-accessibility")
        || hasEngineSwitch(switches, u"disable-renderer-accessibility"))
        return {};
    return {{"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1"}};
}

} // namespace tarnelo
