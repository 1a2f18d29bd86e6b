/*
 * Picks an installed font file for a face name and renders through a FreeType face. Select finds
 * the file, reloads the face only when the file changed, sets synthetic weight and slant and the
 * em size, then copies the face's line metrics. GetGlyph maps the code to Unicode for that face.
 */
#include "TEXT/CSystemFont.h"

#include "FILE/CharsetText.h"
#include "TEXT/CFreeTypeFont.h"

namespace navarel {

bool CSystemFont::Select(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic)
{
    const Charset charset = m_charset == 1 ? Charset::EucJp : m_charset == 2 ? Charset::Utf8 : Charset::ShiftJis;
    platform::CSystemFontFile file;
    if (platform::FindSystemFont(
            ConvertToUtf8(charset, face), characterSet == kShiftJisCharacterSet, bold, italic, file))
        return true;
    // The same file and face index coming back keeps the face already loaded.
    if (!m_face.HasFace() || !(file == m_file)) {
        if (m_face.LoadFromFile(file.path, file.faceIndex))
            return true;
        m_file = file;
    }
    // Like the system's font mapper, draw what the face lacks.
    m_syntheticBold = bold && !m_face.IsBoldFace();
    m_syntheticItalic = italic && !m_face.IsItalicFace();
    m_face.SetSynthesis(m_syntheticBold, m_syntheticItalic);
    if (m_face.SetCellHeight(size, CFreeTypeFace::Sizing::Em))
        return true;
    m_size = size;
    const CFaceMetrics& metrics = m_face.GetMetrics();
    SetMetrics(metrics.strikeoutSize, metrics.strikeoutPosition, metrics.underlineSize, metrics.underlinePosition);
    return false;
}

bool CSystemFont::GetGlyph(std::uint16_t code, CGlyph& out)
{
    if (m_charset == 1)
        return true;
    const std::uint32_t unicode = CodeToUnicode(code, m_charset);
    // A code with no Unicode mapping yields 0 and fails without rendering.
    return unicode == 0 || m_face.Render(unicode, out);
}

}  // namespace navarel
