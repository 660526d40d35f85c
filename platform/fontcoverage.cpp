#include "platform/fontcoverage.h"

#include "core/cresource.h"

#include <QList>
#include <QString>

#include <fontconfig/fontconfig.h>

namespace tarnelo::fonts {

bool someFontCovers(const QString &text)
{
    CResource<FcCharSet, FcCharSetDestroy> wanted(FcCharSetCreate());
    if (!wanted)
        return true; // cannot ask: say nothing rather than something wrong
    for (const char32_t character : text.toUcs4()) {
        if (character > U' ') // blanks are drawn as space by any font
            FcCharSetAddChar(wanted.get(), character);
    }
    CResource<FcPattern, FcPatternDestroy> pattern(FcPatternCreate());
    CResource<FcObjectSet, FcObjectSetDestroy> fields(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !fields || !FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get()))
        return true;
    // Lists the fonts whose characters include all the wanted ones, from the
    // configuration fontconfig already loaded for Qt.
    const CResource<FcFontSet, FcFontSetDestroy> fonts(FcFontList(nullptr, pattern.get(), fields.get()));
    return !fonts || fonts->nfont > 0;
}

} // namespace tarnelo::fonts
