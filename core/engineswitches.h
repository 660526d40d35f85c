#pragma once

// The web engine's (Chromium's) command-line switches as the engine itself
// finds them: the words of QTWEBENGINE_CHROMIUM_FLAGS when that variable is
// set (it then replaces the rest), otherwise the program's arguments after
// --webEngineArgs.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tarnelo {

// `chromiumFlags` is QTWEBENGINE_CHROMIUM_FLAGS when set; `arguments` are the
// program's, its name first.
QStringList engineSwitches(const std::optional<QString> &chromiumFlags, const QStringList &arguments);

// Whether the switch `name` (given without dashes) is among `switches`, as
// Chromium reads them: "--name", "-name" or "--name=value", up to a lone "--".
bool hasEngineSwitch(const QStringList &switches, QStringView name);

} // namespace tarnelo
