#pragma once

#include "TEXT/CFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace navarel {

// The metrics a font source takes from a sized face, in pixels from the top
// of the cell.
struct CFaceMetrics {
    std::int32_t ascender = 0;
    std::int32_t underlineSize = 0;
    std::int32_t underlinePosition = 0;
    std::int32_t strikeoutSize = 0;
    std::int32_t strikeoutPosition = 0;
};

// One FreeType library with one face at a time, sized by cell height and
// rendered as 8-bit coverage. Shared by the font sources that rasterise
// outlines.
class CFreeTypeFace {
public:
    // How a size in pixels is read: the height of the face's whole cell
    // (ascender to descender, as the face declares it), or the em square,
    // with the typographic ascender as baseline, so that a face stands in
    // for a Japanese system face of that size (whose cell is its em).
    enum class Sizing { Cell, Em };

    CFreeTypeFace();
    CFreeTypeFace(const CFreeTypeFace&) = delete;
    CFreeTypeFace& operator=(const CFreeTypeFace&) = delete;
    ~CFreeTypeFace();

    bool HasFace() const { return m_face != nullptr; }
    // Whether the face itself is bold, or italic.
    bool IsBoldFace() const;
    bool IsItalicFace() const;
    const CFaceMetrics& GetMetrics() const { return m_metrics; }
    // Whether the face has an outline or bitmap for the Unicode character.
    bool HasCharacter(std::uint32_t unicode) const;

    // Replaces the face with one made from the bytes (kept alive here);
    // true, with the old face kept, when FreeType cannot read them.
    [[nodiscard]] bool LoadFromMemory(std::vector<std::uint8_t> data);
    [[nodiscard]] bool LoadFromFile(const std::string& path, int faceIndex);
    // Draws the glyphs bolder and slanted when the face has no such style.
    void SetSynthesis(bool bold, bool italic);
    // Sizes the face so that its cell (or em) is size pixels high.
    [[nodiscard]] bool SetCellHeight(std::uint8_t size, Sizing sizing = Sizing::Cell);
    // Renders the character; true when the face lacks it (or it does not
    // render). A space the face has comes back as an empty glyph with its
    // advance.
    [[nodiscard]] bool Render(std::uint32_t unicode, CGlyph& out);

private:
    void Adopt(FT_Face face);

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::vector<std::uint8_t> m_data;
    std::uint8_t m_size = 0;
    bool m_syntheticBold = false;
    Sizing m_sizing = Sizing::Cell;
    CFaceMetrics m_metrics;
};

}  // namespace navarel
