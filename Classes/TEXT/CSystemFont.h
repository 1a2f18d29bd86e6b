#pragma once

#include "PLATFORM/SystemFonts.h"
#include "TEXT/CFont.h"
#include "TEXT/CFreeTypeFace.h"

namespace navarel {

// Glyphs from the fonts installed on the system. Any face name is accepted:
// a name the system lacks gets its closest installed substitute (a Japanese
// face when the character set asks for one), so this source comes last.
//
// Sizes count the em square, as the system faces games name have cells as
// high as their em: a substitute then takes the room the named face would.
class CSystemFont : public CFont {
public:
    const platform::CSystemFontFile& GetFontFile() const { return m_file; }
    // The face lacks the weight or slant asked for and the glyphs are made
    // bolder or slanted here.
    bool IsSyntheticBold() const { return m_syntheticBold; }
    bool IsSyntheticItalic() const { return m_syntheticItalic; }

    bool Select(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic) override;
    // Fails for EUC-JP codes, which have no mapping here.
    bool GetGlyph(std::uint16_t code, CGlyph& out) override;

private:
    CFreeTypeFace m_face;
    platform::CSystemFontFile m_file;
    bool m_syntheticBold = false;
    bool m_syntheticItalic = false;
};

}  // namespace navarel
