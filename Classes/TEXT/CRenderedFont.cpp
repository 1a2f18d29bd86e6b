/*
 * Loads pre-rendered glyph images through a CRenderedFontFile window. Select builds the file name
 * from face and size, confirms the file opens, reads its metrics and colour mode, and only then
 * records the name and size. GetGlyph reopens the window on each character's directory entry and
 * decodes it with the image loaders into a single scratch surface. Both return true on failure,
 * like the window calls they wrap.
 */
#include "TEXT/CRenderedFont.h"

#include "FILE/CIni.h"
#include "GRAPHICS/IGraphicLoader.h"

namespace navarel {

// Code 0 has a directory entry only in version 3 files, where it holds the header. Older files
// fall through to the probe for 'A' and get zero metrics and the tag's colour mode. Example: face
// "X" at size 24 opens "X_24.rft".
bool CRenderedFont::Select(std::string_view face, std::int32_t, std::uint8_t size, bool, bool)
{
    std::string fileName(face);
    fileName += '_';
    fileName += std::to_string(size);
    fileName += ".rft";
    std::string header;
    if (!m_window.OpenGlyph(fileName, 0)) {
        if (ReadRenderedFontHeader(m_window, header))
            header.clear();
        CIni ini(Charset::Utf8);
        ini.Parse(header);
        SetMetrics(ini.GetInt("FONT", "STRIKEOUT_SIZE", 0), ini.GetInt("FONT", "STRIKEOUT_POSITION", 0),
            ini.GetInt("FONT", "UNDERSCORE_SIZE", 0), ini.GetInt("FONT", "UNDERSCORE_POSITION", 0));
        m_color = ini.GetBool("FONT", "COLOR_32", false);
    } else if (!m_window.OpenGlyph(fileName, 'A')) {
        SetMetrics(0, 0, 0, 0);
        m_color = m_window.IsColor();
    } else {
        return true;
    }
    m_window.Close();
    m_fileName = std::move(fileName);
    m_size = size;
    m_selected = true;
    return false;
}

bool CRenderedFont::GetGlyph(std::uint16_t code, CGlyph& out)
{
    // GetGlyph declines until a Select has succeeded.
    if (!m_selected)
        return true;
    out = CGlyph {};
    if (m_window.OpenGlyph(m_fileName, code)) {
        // A missing glyph is still accepted for a space code as an empty cell. A 0x20 space is
        // half as wide, rounded up (size 25 gives 13); any other space code gets a full square.
        if (!IsSpaceCode(code, m_charset))
            return true;
        out.cellWidth = code == 0x20 ? (m_size + 1) / 2 : m_size;
        out.cellHeight = m_size;
        return false;
    }
    const bool failed = m_loaders->Load(&m_scratch, m_window);
    m_window.Close();
    if (failed || m_scratch.GetWidth() <= 0 || m_scratch.GetHeight() <= 0)
        return true;
    // A colour file holds 4-byte pictures; anything else is read as
    // coverage, so a 4-byte image in a coverage file is refused.
    const int bytesPerPixel = m_scratch.GetBytesPerPixel();
    if (bytesPerPixel != (m_color ? 4 : 1))
        return true;
    if (m_scratch.GetPixelBits() == ISurface::PIXEL_BITS_24) {
        // A colour image without alpha is opaque.
        for (int y = 0; y < m_scratch.GetHeight(); ++y) {
            std::uint8_t* row = m_scratch.GetRow(y);
            for (int x = 0; x < m_scratch.GetWidth(); ++x)
                row[x * 4 + 3] = 255;
        }
    }
    // out points at the scratch surface's rows rather than at a copy, so it holds only until the
    // next glyph is loaded.
    out.pixels = m_scratch.GetRow(0);
    out.cellWidth = out.pixelWidth = m_scratch.GetWidth();
    out.cellHeight = out.pixelHeight = m_scratch.GetHeight();
    out.bytesPerPixel = bytesPerPixel;
    out.pitch = m_scratch.GetPitch();
    return false;
}

}  // namespace navarel
