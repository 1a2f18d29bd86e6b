/*
 * Reads a font file the game ships into memory through the file factory and hands it to a
 * CFreeTypeFace sized by cell height. Charset codes are mapped to Unicode before rendering, and
 * true means the source declines.
 */
#include "TEXT/CFreeTypeFont.h"

#include "FILE/CFile.h"
#include "TEXT/CharacterCodes.h"

#include <vector>

namespace navarel {

namespace {

// Font files beyond this are not read into memory.
constexpr std::int64_t kMaxFontFileSize = std::int64_t {256} << 20;

}  // namespace

std::uint32_t CodeToUnicode(std::uint16_t code, std::int32_t charset)
{
    switch (charset) {
    // Shift_JIS codes are converted, charset 2 already holds UTF-16 units, and any other charset
    // passes only ASCII, answering 0 for the rest.
    case 0: return ShiftJisToUtf16(code);
    case 2: return code;
    default: return code < 0x80 ? code : 0;
    }
}

bool CFreeTypeFont::Select(std::string_view face, std::int32_t, std::uint8_t size, bool, bool)
{
    // The face in use only needs a new size, so no file is read.
    if (m_face.HasFace() && face == m_faceName)
        return SelectSize(size);
    std::unique_ptr<CFile> file = m_files->Create();
    if (face.empty() || file->Open(face))
        return true;
    const std::int64_t length = file->Size();
    if (length <= 0 || length > kMaxFontFileSize)
        return true;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    if (file->Read(data.data(), data.size()) != data.size())
        return true;
    file->Close();
    // A failed load keeps the previous face and its name.
    if (m_face.LoadFromMemory(std::move(data)))
        return true;
    m_faceName = std::string(face);
    return SelectSize(size);
}

bool CFreeTypeFont::SelectSize(std::uint8_t size)
{
    if (m_face.SetCellHeight(size))
        return true;
    m_size = size;
    const CFaceMetrics& metrics = m_face.GetMetrics();
    SetMetrics(metrics.strikeoutSize, metrics.strikeoutPosition, metrics.underlineSize, metrics.underlinePosition);
    return false;
}

bool CFreeTypeFont::GetGlyph(std::uint16_t code, CGlyph& out)
{
    const std::uint32_t unicode = CodeToUnicode(code, m_charset);
    // A code with no Unicode mapping, and code 0, is declined without asking FreeType.
    return unicode == 0 || m_face.Render(unicode, out);
}

}  // namespace navarel
