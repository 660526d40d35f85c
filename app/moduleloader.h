#pragma once

// Loads the web engine module that sits next to the program (or, for the test
// programs, in the build tree) and makes its engine.

#include <memory>

namespace tarnelo {

class BrowserModule;
class LastResponseAccess;

// nullptr, after a line on stderr and a box saying why (see cannotopenbox.h),
// when the module cannot be loaded; the next call tries again.
// The engine writes each action's answer into `lastResponse`, which must
// outlive it.
std::unique_ptr<BrowserModule> loadBrowserModule(LastResponseAccess &lastResponse);

} // namespace tarnelo
