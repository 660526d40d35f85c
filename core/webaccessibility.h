#pragma once

// Whether the web engine is asked to show web pages to assistive technologies.
//
// A screen reader on X11 reads programs through AT-SPI. Qt's bridge to it is on
// when the session bus's accessibility service (org.a11y.Bus) says that an
// assistive technology is (org.a11y.Status: IsEnabled or ScreenReaderEnabled),
// or when QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set. Qt WebEngine 6.4 still keeps
// the page out of it on Linux: the web document is an empty node unless the
// engine is asked, before it starts, through QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY
// (set, to any value) or Chromium's --force-renderer-accessibility. Later Qt
// versions show the page unless that variable is "0", so asking there changes
// nothing. Building the page's accessibility tree costs the renderer time and
// memory, so the engine is asked only while an assistive technology is on, and
// never against what the user set: the variable itself, or a switch of the
// engine's own that turns the page's accessibility on or off.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnelo {

struct AccessibilityStart {
    bool alwaysOnSet = false; // QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    // What org.a11y.Status said; false when it could not be asked or did not answer.
    bool busIsEnabled = false;
    bool busScreenReaderEnabled = false;
    bool engineVariableSet = false; // QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY
    std::optional<QString> chromiumFlags; // QTWEBENGINE_CHROMIUM_FLAGS, when set
    QStringList arguments; // the program's, its name first
};

struct EnvironmentSetting {
    QByteArray name;
    QByteArray value;
    friend bool operator==(const EnvironmentSetting &, const EnvironmentSetting &) = default;
};

// Whether Qt's accessibility bridge is on, as it decides that itself.
bool assistiveTechnologyOn(const AccessibilityStart &start);

// What to add to the environment before the engine starts: nothing, or the
// engine's own variable that shows it the page's accessibility tree.
QList<EnvironmentSetting> webAccessibilityEnvironment(const AccessibilityStart &start);

} // namespace tarnelo
