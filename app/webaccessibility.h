#pragma once

// Asked before the web engine starts: is an assistive technology on? If it
// is, the engine is asked to show web pages to it (see
// core/webaccessibility.h), so that a screen reader reads and fills in the
// page in the browser window and not only the windows around it. When none is
// on, the engine starts as it always does.

namespace tarnelo {

// Before the web engine module is loaded; calling it again changes nothing
// once the engine runs.
void showWebPagesToAssistiveTechnology();

} // namespace tarnelo
