#pragma once

#include "DISPLAY/CRect.h"
#include "GRAPHICS/ISurface.h"
#include "TEXT/CFont.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class ISurfaceFactory;

// Turns character codes into small 32-bit pictures in the current face,
// size, style and colours. Pictures are packed into shared atlas surfaces
// and kept in a process-wide cache, so a character is drawn once per face,
// size, style and colour set, and every renderer with the same settings
// shares them.
class CFontRenderer {
public:
    enum StyleFlag : std::uint8_t {
        STYLE_BOLD = 1,
        STYLE_ITALIC = 2,
        STYLE_UNDERLINE = 4,
        STYLE_STRIKEOUT = 8,
        STYLE_SHADOW = 16,
        STYLE_OUTLINE = 32,
    };
    static constexpr std::int32_t kAtlasSize = 512;

    // A rectangle of a surface; empty when there is no surface.
    struct CClippedSurface {
        std::shared_ptr<ISurface> surface;
        CRect rect;

        bool IsEmpty() const { return surface == nullptr; }
        bool operator==(const CClippedSurface& other) const { return surface == other.surface && rect == other.rect; }
    };

    // Pictures cut in rows from shared surfaces, with one free pixel column
    // and row between them; a full surface is followed by a fresh one.
    class CAtlas {
    public:
        CAtlas(ISurfaceFactory* surfaces, std::int32_t width, std::int32_t height)
            : m_surfaces(surfaces), m_width(width), m_height(height)
        {
        }

        // A cleared rectangle of w x h; a picture larger than the atlas gets
        // a surface of its own. Empty when no surface can be made.
        CClippedSurface Allocate(std::int32_t w, std::int32_t h);

    private:
        std::shared_ptr<ISurface> MakeSurface(std::int32_t w, std::int32_t h) const;

        ISurfaceFactory* m_surfaces = nullptr;
        std::int32_t m_width = 0;
        std::int32_t m_height = 0;
        std::shared_ptr<ISurface> m_surface;
        std::int32_t m_cursorX = 0;
        std::int32_t m_cursorY = 0;
        std::int32_t m_rowHeight = 0;
    };

    // The sources in the order they are asked: font files of the game,
    // pre-rendered fonts, system fonts.
    CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, ISurfaceFactory* surfaces);
    CFontRenderer(const CFontRenderer&) = delete;
    CFontRenderer& operator=(const CFontRenderer&) = delete;
    virtual ~CFontRenderer();

    virtual std::int32_t GetCharset() const { return m_charset; }
    // Also hands the charset to every source.
    virtual void SetCharset(std::int32_t charset);

    const std::string& GetFace() const { return m_face; }
    std::uint8_t GetSize() const { return m_size; }
    bool IsBold() const { return (m_style & STYLE_BOLD) != 0; }
    bool IsItalic() const { return (m_style & STYLE_ITALIC) != 0; }
    bool IsUnderline() const { return (m_style & STYLE_UNDERLINE) != 0; }
    bool IsStrikeout() const { return (m_style & STYLE_STRIKEOUT) != 0; }
    bool IsShadow() const { return (m_style & STYLE_SHADOW) != 0; }
    bool IsOutline() const { return (m_style & STYLE_OUTLINE) != 0; }
    // The source that accepted the last selection, or null.
    const CFont* GetCurrentFont() const { return m_current.get(); }

    // Stores the face, size and style, then makes the first source that
    // accepts the face current; true when none does (the previous source
    // then stays current). Which source takes a selection is remembered, so
    // switching back and forth between faces and sizes (ruby and base text)
    // asks no source again; the source itself is only made to select the
    // face once a picture that is not cached must be drawn.
    [[nodiscard]] bool SetFont(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold,
        bool italic, bool underline, bool strikeout);
    void SetShadow(bool on) { SetStyleBit(STYLE_SHADOW, on); }
    void SetOutline(bool on) { SetStyleBit(STYLE_OUTLINE, on); }

    // The code of the character that starts at text, in the charset's
    // numbering (two-byte codes as lead × 256 + trail, UTF-16 units for
    // UTF-8); 0 for the end of the text.
    std::uint16_t GetCharCode(const char* text) const;
    // The picture of a code with the colours (0xRRGGBB); empty without a
    // font, for code 0 or when the source has no picture.
    CClippedSurface RenderGlyph(
        std::uint16_t code, std::uint32_t color, std::uint32_t shadowColor, std::uint32_t outlineColor);

private:
    struct CSelection {
        std::string face;
        std::int32_t characterSet = 0;
        std::uint8_t size = 0;
        bool bold = false;
        bool italic = false;

        auto operator<=>(const CSelection&) const = default;
    };

    void SetStyleBit(std::uint8_t bit, bool on) { m_style = on ? (m_style | bit) : (m_style & ~bit); }
    // Makes the current source select the wanted face when it has another
    // one selected; true when it no longer accepts it.
    [[nodiscard]] bool SelectPending();

    std::vector<std::shared_ptr<CFont>> m_fonts;
    std::map<CSelection, int> m_accepted;  // the source index, -1 for none
    std::vector<CSelection> m_selectedBySource;
    CSelection m_wanted;
    int m_currentIndex = -1;
    ISurfaceFactory* m_surfaces = nullptr;
    std::shared_ptr<CFont> m_current;
    std::int32_t m_charset = 0;
    std::string m_face;
    std::uint8_t m_size = 0;
    std::uint8_t m_style = 0;
};

}  // namespace navarel
