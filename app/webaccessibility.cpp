#include "app/webaccessibility.h"

#include "core/webaccessibility.h"
#include "platform/accessibilitybus.h"

#include <QCoreApplication>

#include <chrono>

namespace tarnelo {
namespace {

// The accessibility service answers at once when it runs; a bus that hangs
// must not hold up the first click for long.
constexpr std::chrono::milliseconds busTimeout{500};

AccessibilityStart thisProcess()
{
    AccessibilityStart start;
    start.alwaysOnSet = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    start.engineVariableSet = qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        start.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    start.arguments = QCoreApplication::arguments();
    // Only when the answer can change what is done.
    if (!start.alwaysOnSet && !start.engineVariableSet) {
        const accessibility::AssistiveStatus status = accessibility::readAssistiveStatus(busTimeout);
        start.busIsEnabled = status.isEnabled;
        start.busScreenReaderEnabled = status.screenReaderEnabled;
    }
    return start;
}

} // namespace

void showWebPagesToAssistiveTechnology()
{
    // The engine and its helper processes read the variable from the
    // environment they start with.
    for (const EnvironmentSetting &setting : webAccessibilityEnvironment(thisProcess()))
        qputenv(setting.name.constData(), setting.value);
}

} // namespace tarnelo
