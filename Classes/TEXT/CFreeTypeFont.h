#pragma once

#include "TEXT/CFont.h"
#include "TEXT/CFreeTypeFace.h"

#include <memory>
#include <string>

namespace navarel {

class CFileFactory;

// Glyphs from a font file that the game ships, named by the face and read
// through the game's file system (loose or archived).
class CFreeTypeFont : public CFont {
public:
    explicit CFreeTypeFont(std::shared_ptr<const CFileFactory> files) : m_files(std::move(files)) { }

    // Declines when no file has the face's name or FreeType cannot read it;
    // the face selected before then stays. The file of the face in use is
    // not read again for another size.
    bool Select(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic) override;
    bool GetGlyph(std::uint16_t code, CGlyph& out) override;

private:
    [[nodiscard]] bool SelectSize(std::uint8_t size);

    std::shared_ptr<const CFileFactory> m_files;
    CFreeTypeFace m_face;
    std::string m_faceName;  // the file the face was read from
};

// The Unicode character of a code in the charset (0 Shift_JIS, 2 UTF-16
// units); 0 when the charset has no Unicode mapping.
std::uint32_t CodeToUnicode(std::uint16_t code, std::int32_t charset);

}  // namespace navarel
