/*
 * Turns character codes into glyph pictures placed on shared surfaces, for a text renderer.
 * SetFont picks the first font source that accepts a face and remembers the answer for each
 * request. RenderGlyph re-selects the source only when a glyph is actually needed, then composes
 * the glyph with its colours, shadow, outline and line bands into a rectangle handed out by an
 * atlas. Finished pictures go into a process-wide cache keyed by face, colours, style, size and
 * code, so repeated characters, and other renderers with the same settings, reuse them.
 */
#include "TEXT/CFontRenderer.h"

#include "FILE/Charset.h"
#include "GRAPHICS/ISurfaceFactory.h"
#include "TEXT/CharacterCodes.h"
#include "TEXT/GlyphComposition.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace navarel {

namespace {

struct CGlyphKey {
    std::string face;
    std::uint32_t color = 0;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    // For example, style 1, size 24 and code 0x41 pack to 0x01180041.
    std::uint32_t packed = 0;  // style << 24 | size << 16 | code

    bool operator==(const CGlyphKey&) const = default;
};

// The same key over a borrowed face, so that a lookup copies nothing.
struct CGlyphKeyView {
    std::string_view face;
    std::uint32_t color = 0;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    std::uint32_t packed = 0;

    CGlyphKeyView(std::string_view face, std::uint32_t color, std::uint32_t shadowColor, std::uint32_t outlineColor,
        std::uint32_t packed)
        : face(face), color(color), shadowColor(shadowColor), outlineColor(outlineColor), packed(packed)
    {
    }
    // Converting a stored key to a view lets the transparent hash and equality compare stored keys
    // with lookups without copying the face.
    CGlyphKeyView(const CGlyphKey& key)
        : CGlyphKeyView(key.face, key.color, key.shadowColor, key.outlineColor, key.packed)
    {
    }
    bool operator==(const CGlyphKeyView&) const = default;
};

struct CGlyphKeyHash {
    using is_transparent = void;
    std::size_t operator()(const CGlyphKeyView& key) const noexcept
    {
        // Starts from the face's hash, then xors in each number and multiplies, so the order of
        // the fields changes the result.
        std::size_t hash = std::hash<std::string_view> {}(key.face);
        for (const std::uint32_t value : {key.color, key.shadowColor, key.outlineColor, key.packed})
            hash = (hash ^ value) * 0x100000001B3ull;
        return hash;
    }
};

struct CGlyphKeyEqual {
    using is_transparent = void;
    bool operator()(const CGlyphKeyView& a, const CGlyphKeyView& b) const noexcept { return a == b; }
};

// Both tables live for the whole process and are shared by every font
// renderer, so message layers with the same settings share pictures.
std::unordered_map<CGlyphKey, CFontRenderer::CClippedSurface, CGlyphKeyHash, CGlyphKeyEqual>& GlyphCache()
{
    static std::unordered_map<CGlyphKey, CFontRenderer::CClippedSurface, CGlyphKeyHash, CGlyphKeyEqual> cache;
    return cache;
}

// Atlases by the surface factory that makes their pages and a size class:
// an atlas never asks a factory other than the one it was made with, which
// may be gone with the graphics of an engine that ended.
std::map<std::pair<const ISurfaceFactory*, std::int32_t>, std::shared_ptr<CFontRenderer::CAtlas>>& AtlasTable()
{
    static std::map<std::pair<const ISurfaceFactory*, std::int32_t>, std::shared_ptr<CFontRenderer::CAtlas>> atlases;
    return atlases;
}

}  // namespace

std::shared_ptr<ISurface> CFontRenderer::CAtlas::MakeSurface(std::int32_t w, std::int32_t h) const
{
    // A null factory, a failed Create or a failed Init (true) gives null. A new surface is cleared
    // under lock before any picture is cut from it.
    std::shared_ptr<ISurface> surface = m_surfaces ? m_surfaces->Create() : nullptr;
    if (!surface || surface->Init(w, h, ISurface::PIXEL_BITS_32, 0))
        return nullptr;
    surface->Lock();
    surface->Clear();
    surface->Unlock();
    return surface;
}

CFontRenderer::CClippedSurface CFontRenderer::CAtlas::Allocate(std::int32_t w, std::int32_t h)
{
    // Zero or negative sizes get an empty picture, which RenderGlyph treats as failure.
    if (w <= 0 || h <= 0)
        return {};
    // A picture the atlas cannot hold gets a surface of its own.
    if (w > m_width || h > m_height) {
        std::shared_ptr<ISurface> own = MakeSurface(w, h);
        if (!own)
            return {};
        return {std::move(own), CRect(0, 0, w, h, RectForm::LeftTopWidthHeight)};
    }
    // Shelf packing: pictures go left to right with a one-pixel gap. When a picture does not fit
    // in the row, the next row starts one pixel below the row's tallest picture.
    if (m_width < w + m_cursorX) {
        m_cursorX = 0;
        m_cursorY += m_rowHeight + 1;
        m_rowHeight = 0;
    }
    // With no surface yet, or no room left below, a fresh page starts at its top left, and the
    // atlas forgets the old page.
    if (!m_surface || m_height < h + m_cursorY) {
        // Pictures cut from the old surface keep it alive.
        m_surface = MakeSurface(m_width, m_height);
        m_cursorX = 0;
        m_cursorY = 0;
        m_rowHeight = 0;
        if (!m_surface)
            return {};
    }
    // The row height grows to the tallest picture placed in the row, and that decides where the
    // next row starts.
    m_rowHeight = std::max(m_rowHeight, h);
    CClippedSurface answer {m_surface, CRect(m_cursorX, m_cursorY, w, h, RectForm::LeftTopWidthHeight)};
    m_cursorX += w + 1;
    return answer;
}

CFontRenderer::CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, ISurfaceFactory* surfaces)
    : m_fonts(std::move(fonts)), m_selectedBySource(m_fonts.size()), m_surfaces(surfaces)
{
}

CFontRenderer::~CFontRenderer() = default;

void CFontRenderer::SetCharset(std::int32_t charset)
{
    // Every source gets the charset, since the codes handed to GetGlyph are in it.
    m_charset = charset;
    for (const auto& font : m_fonts)
        font->SetCharset(charset);
}

bool CFontRenderer::SetFont(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic,
    bool underline, bool strikeout)
{
    // The face, size and style bits are stored before the lookup, so they change even when SetFont
    // fails, and later cache keys use them.
    m_face = std::string(face);
    m_size = size;
    SetStyleBit(STYLE_BOLD, bold);
    SetStyleBit(STYLE_ITALIC, italic);
    SetStyleBit(STYLE_UNDERLINE, underline);
    SetStyleBit(STYLE_STRIKEOUT, strikeout);
    CSelection wanted {std::string(face), characterSet, size, bold, italic};
    // m_accepted remembers each request's answer, with -1 for failure, so a repeated request asks
    // no source again.
    if (const auto found = m_accepted.find(wanted); found != m_accepted.end()) {
        if (found->second < 0)
            return true;
        m_currentIndex = found->second;
        m_current = m_fonts[static_cast<std::size_t>(m_currentIndex)];
        m_wanted = std::move(wanted);
        return false;
    }
    // Sources are tried in order and the first that accepts wins; m_selectedBySource records what
    // that source now holds.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (!m_fonts[i]->Select(face, characterSet, size, bold, italic)) {
            m_currentIndex = static_cast<int>(i);
            m_current = m_fonts[i];
            m_selectedBySource[i] = wanted;
            m_accepted.emplace(wanted, m_currentIndex);
            m_wanted = std::move(wanted);
            return false;
        }
    }
    m_accepted.emplace(std::move(wanted), -1);
    return true;
}

// A cache hit in SetFont skips Select, and a source may since have been switched to another face
// by a different request. So before drawing, the current source is selected again for m_wanted,
// unless it already holds it.
bool CFontRenderer::SelectPending()
{
    CSelection& selected = m_selectedBySource[static_cast<std::size_t>(m_currentIndex)];
    if (selected == m_wanted)
        return false;
    if (m_current->Select(m_wanted.face, m_wanted.characterSet, m_wanted.size, m_wanted.bold, m_wanted.italic))
        return true;
    selected = m_wanted;
    return false;
}

std::uint16_t CFontRenderer::GetCharCode(const char* text) const
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    switch (m_charset) {
    case 0:
    case 1: {
        const Charset charset = m_charset == 0 ? Charset::ShiftJis : Charset::EucJp;
        // A lead byte with one trail byte forms a two-byte code with the lead in the high byte, so
        // 0x82 0xA0 gives 0x82A0. A lead byte followed by the terminator falls back to the single
        // byte.
        if (TrailByteCount(charset, bytes[0]) == 1 && bytes[1] != 0)
            return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
        return bytes[0];
    }
    // For UTF-8, at most four bytes are passed on to become one UTF-16 unit. Any other charset
    // gives 0, which RenderGlyph draws as nothing.
    case 2: return Utf8ToUtf16(text, strnlen(text, 4));
    default: return 0;
    }
}

CFontRenderer::CClippedSurface CFontRenderer::RenderGlyph(
    std::uint16_t code, std::uint32_t color, std::uint32_t shadowColor, std::uint32_t outlineColor)
{
    // With no source chosen yet, or for code 0, the answer is an empty picture.
    if (!m_current || code == 0)
        return {};
    auto& cache = GlyphCache();
    const std::uint32_t packed =
        static_cast<std::uint32_t>(m_style) << 24 | static_cast<std::uint32_t>(m_size) << 16 | code;
    // Looks up through a view over m_face, copying nothing; a hit returns the picture that is
    // already shared.
    if (const auto found = cache.find(CGlyphKeyView(m_face, color, shadowColor, outlineColor, packed));
        found != cache.end())
        return found->second;

    // Atlases are shared per factory and size class: m_size / 8 puts sizes 16 to 23 in class 2.
    std::shared_ptr<CAtlas>& atlas = AtlasTable()[{m_surfaces, m_size / 8}];
    if (!atlas)
        atlas = std::make_shared<CAtlas>(m_surfaces, kAtlasSize, kAtlasSize);
    CGlyph glyph;
    // The source must be re-selected before GetGlyph, because the glyph comes from whatever face
    // the source currently holds.
    if (SelectPending() || m_current->GetGlyph(code, glyph))
        return {};

    CGlyphLook look;
    look.color = color;
    look.shadowColor = shadowColor;
    look.outlineColor = outlineColor;
    look.shadow = IsShadow();
    look.outline = IsOutline();
    // A face whose underline lies below the em box (most, at the sizes of
    // game text) would draw it outside the picture: it moves up into the
    // cell's last rows, as the window system's cells hold the underline.
    const auto inCell = [&glyph](std::int32_t position, std::int32_t size) {
        // Clamps the band's top into 0 to cellHeight - size: an underline at position 30, size 2,
        // in a 28-row cell is drawn from row 26.
        return CGlyphBand {std::max(0, std::min(position, glyph.cellHeight - size)), size};
    };
    if (IsUnderline())
        look.bands[0] = inCell(m_current->GetUnderlinePosition(), m_current->GetUnderlineSize());
    if (IsStrikeout())
        look.bands[1] = inCell(m_current->GetStrikeoutPosition(), m_current->GetStrikeoutSize());
    const std::int32_t width = PictureExtent(glyph.cellWidth, look);
    const std::int32_t height = PictureExtent(glyph.cellHeight, look);
    CClippedSurface picture = atlas->Allocate(width, height);
    if (picture.IsEmpty())
        return {};
    // A plain space gets no pixels: its picture stays as the atlas cleared it, yet still takes
    // atlas room and enters the cache. With underline or strikeout, the bands must still be drawn.
    if (!IsSpaceCode(code, m_charset) || IsUnderline() || IsStrikeout()) {
        ISurface& surface = *picture.surface;
        surface.Lock();
        std::uint8_t* origin = surface.GetRow(picture.rect.GetTop());
        // GetRow gives the picture's top row, and each pixel takes four bytes, so the picture
        // starts 4 * left bytes in. A null row skips drawing.
        if (origin)
            ComposeGlyph(glyph, look, origin + picture.rect.GetLeft() * 4, surface.GetPitch(), width, height);
        surface.Unlock();
    }
    // Only pictures that were allocated get cached, so a failure is tried again on the next
    // request.
    cache.emplace(CGlyphKey {m_face, color, shadowColor, outlineColor, packed}, picture);
    return picture;
}

}  // namespace navarel
