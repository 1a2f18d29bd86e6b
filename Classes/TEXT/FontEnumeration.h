#pragma once

#include <string>
#include <vector>

namespace navarel {

// Appends the installed font family names (UTF-8) not yet in the list.
// Vertical-writing faces (names beginning with "@") are skipped when asked;
// the system has none of them anyway. "TrueType" means outline fonts, and
// Shift_JIS means fonts that cover Japanese.
void EnumerateFonts(
    std::vector<std::string>& out, bool skipVertical, bool trueTypeOnly, bool fixedPitchOnly, bool shiftJisOnly);

}  // namespace navarel
