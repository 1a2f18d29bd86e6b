/*
 * Lays out one line of text as a row of per-character layers and draws it clipped to a column
 * range. SetText cuts the text into characters by the font renderer's charset and renders each
 * one. For each character it records the picture's layer, its x and the byte position just after
 * it, and adds up the total width. GetOffset reads those records to turn a byte position into a
 * column. Render uses the same records to place and clip each layer.
 */
#include "WIDGET/CTextLine.h"

#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/ILayer.h"
#include "FILE/Charset.h"
#include "GRAPHICS/ILayerFactory.h"
#include "TEXT/CFontRenderer.h"

#include <algorithm>

namespace navarel {

namespace {

// The character set the font renderer asks faces for: Japanese.
constexpr std::int32_t JapaneseCharacterSet = 128;

}  // namespace

CTextLine::CTextLine(std::shared_ptr<CFontRenderer> fonts, ILayerFactory& layers, CLook look)
    : m_fonts(std::move(fonts)), m_layers(layers), m_look(std::move(look))
{
}

int CTextLine::GetOffset(std::size_t position) const
{
    // Returns the x of the first character whose bytes reach past position, so a position inside a
    // multibyte character maps to that character's start. Example: "a" (end 1, x 0) then a
    // two-byte character (end 3, x 8) gives 0→0, 1→8, 2→8 and 3→width.
    for (const CGlyph& glyph : m_glyphs) {
        if (glyph.end > position)
            return glyph.x;
    }
    return m_width;
}

void CTextLine::SetText(std::string_view text)
{
    // Unchanged text keeps the existing layers and skips rendering again.
    if (text == m_text)
        return;
    m_text = text;
    m_glyphs.clear();
    m_width = 0;
    // A face no source accepts keeps the previous one: the text still shows.
    static_cast<void>(m_fonts->SetFont(m_look.face, JapaneseCharacterSet, m_look.size, false, false, false, false));
    m_fonts->SetShadow(false);
    m_fonts->SetOutline(false);
    const auto charset = static_cast<Charset>(m_fonts->GetCharset());
    for (std::size_t position = 0; position < m_text.size();) {
        const std::size_t length = CharacterLength(charset, m_text.data() + position, m_text.size() - position);
        // The code is read from a copy ending after the character, so a
        // lead byte at the end never reads past the text.
        const std::string character = m_text.substr(position, length);
        const CFontRenderer::CClippedSurface picture =
            m_fonts->RenderGlyph(m_fonts->GetCharCode(character.c_str()), m_look.color, 0, 0);
        position += length;
        CGlyph glyph;
        glyph.x = m_width;
        glyph.end = position;
        // A character that renders empty gets no layer and adds no width. Its record is still
        // pushed so GetOffset keeps its byte boundary.
        if (!picture.IsEmpty()) {
            glyph.layer = m_layers.Create();
            glyph.layer->SetSurface(picture.surface);
            glyph.picture = picture.rect;
            m_width += picture.rect.GetWidth();
        }
        m_glyphs.push_back(std::move(glyph));
    }
}

void CTextLine::Render(const CMatrix2D& world, float alpha, int left, int top, int clipLeft, int clipRight) const
{
    for (const CGlyph& glyph : m_glyphs) {
        if (!glyph.layer)
            continue;
        const int glyphLeft = left + glyph.x;
        // Clips the glyph's span to [clipLeft, clipRight). Example: left 10, x 20, width 8 and
        // clip [33, 34) give visible 33..34, a source offset of 3 and a width of 1.
        const int visibleLeft = std::max(glyphLeft, clipLeft);
        const int visibleRight = std::min(glyphLeft + glyph.picture.GetWidth(), clipRight);
        // A glyph wholly outside the clip range is skipped.
        if (visibleLeft >= visibleRight)
            continue;
        const CRect part(glyph.picture.GetLeft() + visibleLeft - glyphLeft, glyph.picture.GetTop(),
            visibleRight - visibleLeft, glyph.picture.GetHeight(), RectForm::LeftTopWidthHeight);
        glyph.layer->SetClip(part);
        glyph.layer->SetLeft(visibleLeft);
        glyph.layer->SetTop(top);
        glyph.layer->Render(world, alpha);
    }
}

}  // namespace navarel
