#pragma once

// How the program says that the browser window cannot open (the engine would
// refuse its sandbox, its module cannot be loaded): one line on stderr, for a
// terminal, and a box captioned with the program's name, for a user who started
// it from the menu. Returns once the box is closed; the launcher keeps working.

class QString;

namespace tarnelo {

void tellBrowserCannotOpen(const QString &why, const QString &whatToDo);

} // namespace tarnelo
