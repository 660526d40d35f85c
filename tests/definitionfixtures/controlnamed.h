#pragma once

// Tests name a control by its designed name, as a user reads the design; the
// program itself walks the tables and never looks a name up.

#include "resources/windowdefinitions.h"

#include <cstring>

namespace tarnelo::testing {

// The row of `window` named `name`, or nullptr.
inline const ControlDefinition *controlNamed(const WindowDefinition &window, const char *name)
{
    for (const ControlDefinition &control : window.controls) {
        if (std::strcmp(control.name, name) == 0)
            return &control;
    }
    return nullptr;
}

// The request of the browser window's action button `name`; empty for a name
// that is not one.
inline QByteArray iconRequestOf(const char *name)
{
    const ControlDefinition *control = controlNamed(browserWindowDefinition(), name);
    return control && control->click == ClickAction::IconRequest ? QByteArray(control->address) : QByteArray();
}

} // namespace tarnelo::testing
