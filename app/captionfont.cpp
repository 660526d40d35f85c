/*
 * Gathers the captions and notices of the launcher and browser window definitions into one string
 * and, when fonts::someFontCovers rejects it, prints a translated warning naming Chinese font
 * packages.
 */
#include "app/captionfont.h"

#include "app/translations.h"
#include "platform/fontcoverage.h"
#include "resources/windowdefinitions.h"

#include <cstdio>

namespace tarnelo {
namespace {

// Every text of the design that the windows draw.
QString designTexts()
{
    QString texts;
    for (const WindowDefinition *window : {&launcherWindowDefinition(), &browserWindowDefinition()}) {
        texts += text(window->caption);
        for (const ControlDefinition &control : window->controls)
            texts += text(control.caption) + text(control.notice);
    }
    return texts;
}

} // namespace

void warnWhenNoFontHasTheCaptions(const Translations &translations)
{
    if (fonts::someFontCovers(designTexts()))
        return;
    std::fprintf(stderr, "tarnelo: %s\n",
                 qPrintable(translations.translate(
                     "tarnelo::CaptionFont",
                     "no installed font has the Chinese characters of the captions, which show as boxes; "
                     "install a Chinese font, such as the package fonts-wqy-zenhei or fonts-noto-cjk.")));
    // Flushed right away, so the line does not wait in a buffer when stderr is not a terminal.
    std::fflush(stderr);
}

} // namespace tarnelo
