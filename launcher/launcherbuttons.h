#pragma once

// The click handlers of the launcher's twenty buttons: each drives the browser
// window through its operations in a fixed order, as its row of the launcher's
// window definition says.

namespace tarnelo {

class BrowserWindowController;
class LauncherWindow;
struct ControlDefinition;

// Guide: open, navigate, notice. Reveal: open, navigate, make it tall. When the
// window cannot be opened, nothing follows.
void runLauncherButton(const ControlDefinition &button, BrowserWindowController &browser);

// Gives every launcher button its own handler for its own row, guide and
// reveal buttons alike.
void bindLauncherButtons(LauncherWindow &launcher, BrowserWindowController &browser);

} // namespace tarnelo
