/*
 * Maps the flags onto a platform family filter and appends each listed family missing from out,
 * skipping '@' names when skipVertical is set; duplicates are found by a linear search, so
 * existing entries keep their order.
 */
#include "TEXT/FontEnumeration.h"

#include "PLATFORM/SystemFonts.h"

#include <algorithm>

namespace navarel {

void EnumerateFonts(
    std::vector<std::string>& out, bool skipVertical, bool trueTypeOnly, bool fixedPitchOnly, bool shiftJisOnly)
{
    platform::CFontFamilyFilter filter;
    filter.scalableOnly = trueTypeOnly;
    filter.fixedPitchOnly = fixedPitchOnly;
    filter.japaneseOnly = shiftJisOnly;
    for (std::string& family : platform::ListFontFamilies(filter)) {
        if (skipVertical && family.starts_with('@'))
            continue;
        if (std::find(out.begin(), out.end(), family) == out.end())
            out.push_back(std::move(family));
    }
}

}  // namespace navarel
