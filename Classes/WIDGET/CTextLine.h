#pragma once

#include "DISPLAY/CRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CFontRenderer;
class CMatrix2D;
class ILayer;
class ILayerFactory;

// One line of text in the game's charset drawn glyph by glyph, for the
// controls the engine draws itself (text fields, dialog boxes). It knows
// where every character starts, so a caret can stand between any two, and
// it draws only the part of the line inside a column range, as a control
// shows the part of its text that fits.
class CTextLine {
public:
    struct CLook {
        std::string face;
        std::uint8_t size = 16;
        // 0xRRGGBB.
        std::uint32_t color = 0;
    };

    // The font renderer's charset cuts the text into characters.
    CTextLine(std::shared_ptr<CFontRenderer> fonts, ILayerFactory& layers, CLook look);

    const std::string& GetText() const { return m_text; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_look.size; }
    // The x of the character boundary at a byte position of the text; the
    // width for positions at or past the end.
    int GetOffset(std::size_t position) const;

    void SetText(std::string_view text);
    // Draws the line with its origin at (left, top) of world, showing only
    // the columns from clipLeft up to (not including) clipRight.
    void Render(const CMatrix2D& world, float alpha, int left, int top, int clipLeft, int clipRight) const;

private:
    struct CGlyph {
        std::shared_ptr<ILayer> layer;
        CRect picture;
        int x = 0;
        // The byte position just after the character.
        std::size_t end = 0;
    };

    std::shared_ptr<CFontRenderer> m_fonts;
    ILayerFactory& m_layers;
    CLook m_look;
    std::string m_text;
    std::vector<CGlyph> m_glyphs;
    int m_width = 0;
};

}  // namespace navarel
