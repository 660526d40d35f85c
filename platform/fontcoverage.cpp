#include "platform/fontcoverage.h"

#include <QList>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace tarnelo::fonts {
namespace {

struct CharSetFree {
    void operator()(FcCharSet *set) const { FcCharSetDestroy(set); }
};
struct PatternFree {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet *set) const { FcObjectSetDestroy(set); }
};
struct FontSetFree {
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};

} // namespace

bool someFontCovers(const QString &text)
{
    std::unique_ptr<FcCharSet, CharSetFree> wanted(FcCharSetCreate());
    if (!wanted)
        return true; // cannot ask: say nothing rather than something wrong
    for (const char32_t character : text.toUcs4()) {
        if (character > U' ') // blanks are drawn as space by any font
            FcCharSetAddChar(wanted.get(), character);
    }
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetFree> fields(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !fields || !FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get()))
        return true;
    // Lists the fonts whose characters include all the wanted ones, from the
    // configuration fontconfig already loaded for Qt.
    const std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(nullptr, pattern.get(), fields.get()));
    return !fonts || fonts->nfont > 0;
}

} // namespace tarnelo::fonts
