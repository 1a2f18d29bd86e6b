/*
 * Finds font files and lists family names through fontconfig. One configuration is loaded on first
 * use and shared by both functions; patterns, font sets and object sets sit in unique pointers
 * whose deleters call fontconfig's destroy functions. FindSystemFont returns true on failure and
 * fills out only on success.
 */
#include "PLATFORM/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace navarel::platform {

namespace {

struct CPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct CObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using CPattern = std::unique_ptr<FcPattern, CPatternDeleter>;

// The configuration loaded once for the process and released at its end;
// null when fontconfig cannot start.
FcConfig* GetConfig()
{
    struct CConfig {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~CConfig()
        {
            if (config) {
                FcConfigDestroy(config);
                FcFini();
            }
        }
    };
    // A function-local static is initialised once, on the first call even across threads, and
    // destroyed at exit, which ends fontconfig after its configuration.
    static CConfig holder;
    return holder.config;
}

const FcChar8* AsFcText(const char* text)
{
    return reinterpret_cast<const FcChar8*>(text);
}

}  // namespace

bool FindSystemFont(std::string_view face, bool japanese, bool bold, bool italic, CSystemFontFile& out)
{
    FcConfig* config = GetConfig();
    if (!config)
        return true;
    CPattern pattern(FcPatternCreate());
    const std::string family(face);
    // An empty face leaves the family open, so the match rests on language, weight, slant and
    // scalability.
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, AsFcText(family.c_str()));
    if (japanese) {
        std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(), FcLangSetDestroy);
        FcLangSetAdd(languages.get(), AsFcText("ja"));
        FcPatternAddLangSet(pattern.get(), FC_LANG, languages.get());
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitution steps must run before FcFontMatch: the first applies the configured rules,
    // the second fills defaults such as size that matching needs.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // FcFontMatch gives the closest font, which may belong to another family than the one asked
    // for.
    const CPattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match)
        return true;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path)
        return true;
    int index = 0;
    // The face within a collection file; stays 0 when the font names none.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    out.path = reinterpret_cast<const char*>(path);
    out.faceIndex = index;
    return false;
}

std::vector<std::string> ListFontFamilies(const CFontFamilyFilter& filter)
{
    std::vector<std::string> families;
    FcConfig* config = GetConfig();
    if (!config)
        return families;
    CPattern pattern(FcPatternCreate());
    if (filter.scalableOnly)
        FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    if (filter.fixedPitchOnly)
        FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    if (filter.japaneseOnly) {
        std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(), FcLangSetDestroy);
        FcLangSetAdd(languages.get(), AsFcText("ja"));
        FcPatternAddLangSet(pattern.get(), FC_LANG, languages.get());
    }
    // Only the family element is fetched for each font.
    const std::unique_ptr<FcObjectSet, CObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    const std::unique_ptr<FcFontSet, CFontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
    if (!fonts)
        return families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // The first family name of a font is its own; later ones are
        // localised or style-qualified aliases.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family)
            continue;
        std::string name(reinterpret_cast<const char*>(family));
        // Duplicates are dropped in first-seen order; the linear search makes this quadratic in
        // the number of families.
        if (std::find(families.begin(), families.end(), name) == families.end())
            families.push_back(std::move(name));
    }
    return families;
}

}  // namespace navarel::platform
