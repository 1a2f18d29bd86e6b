#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace navarel::platform {

// A font file installed on the system and the face inside it.
struct CSystemFontFile {
    std::string path;
    int faceIndex = 0;

    bool operator==(const CSystemFontFile&) const = default;
};

// Finds the installed font that best matches a face name (UTF-8); like the
// system's own font mapper it never refuses a name, but answers the closest
// substitute, preferring faces with Japanese coverage when japanese is set.
// True only when no font is installed at all.
[[nodiscard]] bool FindSystemFont(std::string_view face, bool japanese, bool bold, bool italic, CSystemFontFile& out);

struct CFontFamilyFilter {
    bool scalableOnly = false;  // outline fonts only
    bool fixedPitchOnly = false;
    bool japaneseOnly = false;  // fonts that cover Japanese
};

// The names (UTF-8) of the installed font families that pass the filter,
// each once, in the system's order.
std::vector<std::string> ListFontFamilies(const CFontFamilyFilter& filter);

}  // namespace navarel::platform
