#pragma once

// At start: when no installed font has the characters of the windows'
// captions and notices, one line on stderr names the packages that bring one.
// The program still starts; its captions are then rows of boxes.

namespace tarnelo {

class Translations;

void warnWhenNoFontHasTheCaptions(const Translations &translations);

} // namespace tarnelo
