#pragma once

// Whether the fonts that fontconfig knows can draw a text, asked before any
// window shows: the captions are Chinese, and without a font that has their
// characters every one of them is a row of boxes.

class QString;

namespace tarnelo::fonts {

// True when one installed font alone has every character of `text`.
bool someFontCovers(const QString &text);

} // namespace tarnelo::fonts
