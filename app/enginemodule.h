#pragma once

// Loads the web engine module that sits next to the program (or, for the test
// programs, in the build tree) and makes its engine.

#include <memory>

namespace tarnelo {

class BrowserEngine;
class LastResponseSlot;

// nullptr, with one line on stderr saying why, when the module cannot be loaded.
// The engine writes each action's answer into `lastResponse`, which must
// outlive it.
std::unique_ptr<BrowserEngine> loadBrowserEngine(LastResponseSlot &lastResponse);

} // namespace tarnelo
