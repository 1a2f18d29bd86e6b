/*
 * Reads pre-rendered font files. OpenGlyph opens the file, reads the 4-byte version tag, maps the
 * code to a directory index through the version's code ranges, reads that entry's (offset, length)
 * pair and narrows reads, seeks and sizes to those bytes. For version 3 it first opens entry 0 to
 * read the ini header, whose charset picks the range table; the result is cached per file name.
 * Failures return true and leave the window closed.
 */
#include "TEXT/CRenderedFontFile.h"

#include "FILE/CIni.h"

#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <unordered_map>

namespace navarel {

namespace {

// Both bounds are inclusive; each code in a range owns one directory entry.
struct CCodeRange {
    std::uint16_t first;
    std::uint16_t last;
};

constexpr std::array<CCodeRange, 5> kVersion0Ranges = {
    {{0x21, 0x7E}, {0xA1, 0xDF}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
constexpr std::array<CCodeRange, 5> kVersion1Ranges = {
    {{0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
// The leading {0, 0} range gives code 0 entry 0, where the version 3 header lives.
constexpr std::array<CCodeRange, 6> kVersion3ShiftJisRanges = {
    {{0, 0}, {0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
constexpr std::array<CCodeRange, 4> kVersion3Utf8Ranges = {{{0, 0}, {0x21, 0x7E}, {0x80, 0xD7FF}, {0xE000, 0xFFFF}}};

std::int64_t FindInRanges(std::span<const CCodeRange> ranges, std::uint16_t code)
{
    std::int64_t before = 0;
    for (const CCodeRange& range : ranges) {
        if (code >= range.first && code <= range.last)
            return before + (code - range.first);
        before += range.last - range.first + 1;
    }
    return -1;
}

// The directory follows the 4-byte tag; each entry is two little-endian 32-bit values, offset then
// length.
constexpr std::int64_t kDirectoryStart = 4;
constexpr std::int64_t kEntrySize = 8;

}  // namespace

CRenderedFontFile::~CRenderedFontFile() = default;

// With copyState the open file moves to the clone and this window is closed, so only one of them
// reads it.
std::unique_ptr<CFile> CRenderedFontFile::Clone(bool copyState)
{
    auto clone = std::make_unique<CRenderedFontFile>(m_files);
    if (copyState) {
        clone->m_file = std::move(m_file);
        clone->m_fileSize = m_fileSize;
        clone->m_start = m_start;
        clone->m_length = m_length;
        clone->m_position = m_position;
        clone->m_version = m_version;
        clone->m_color = m_color;
        Close();
    }
    return clone;
}

bool CRenderedFontFile::Open(std::string_view)
{
    return true;
}

// The position lives here, so every read seeks the underlying file to the window start plus that
// position. Counts are cut at the window end.
std::size_t CRenderedFontFile::Read(void* buffer, std::size_t count)
{
    if (!m_file || m_position < 0 || m_position >= m_length || count == 0)
        return 0;
    const std::size_t available = static_cast<std::size_t>(m_length - m_position);
    const std::size_t wanted = count < available ? count : available;
    if (m_file->Seek(m_start + m_position, SeekOrigin::Begin) != 0)
        return 0;
    const std::size_t got = m_file->Read(buffer, wanted);
    m_position += static_cast<std::int64_t>(got);
    return got;
}

int CRenderedFontFile::Seek(std::int64_t offset, SeekOrigin origin)
{
    if (!m_file)
        return -1;
    switch (origin) {
    // Begin and End are not range-checked here; Read then returns 0 and Tell returns -1 until the
    // position is back inside.
    case SeekOrigin::Begin: m_position = offset; break;
    case SeekOrigin::Current: {
        // Stepping out of the window from inside it is ignored.
        const std::int64_t target = m_position + offset;
        if (target >= 0 && target <= m_length)
            m_position = target;
        break;
    }
    case SeekOrigin::End: m_position = m_length + offset; break;
    }
    return 0;
}

std::int64_t CRenderedFontFile::Tell()
{
    if (!m_file || m_position < 0 || m_position > m_length)
        return -1;
    return m_position;
}

std::int64_t CRenderedFontFile::Size()
{
    return m_file ? m_length : -1;
}

// Version and colour survive Close; only the file and window are reset.
int CRenderedFontFile::Close()
{
    m_file.reset();
    m_fileSize = 0;
    m_start = 0;
    m_length = 0;
    m_position = 0;
    return 0;
}

std::int64_t CRenderedFontFile::FindEntry(std::int32_t version, bool utf8, std::uint16_t code)
{
    switch (version) {
    case VERSION_0: return FindInRanges(kVersion0Ranges, code);
    case VERSION_1: return FindInRanges(kVersion1Ranges, code);
    case VERSION_3: return utf8 ? FindInRanges(kVersion3Utf8Ranges, code) : FindInRanges(kVersion3ShiftJisRanges, code);
    }
    return -1;
}

std::int64_t CRenderedFontFile::CountEntries(std::int32_t version, bool utf8)
{
    const auto count = [](std::span<const CCodeRange> ranges) {
        std::int64_t total = 0;
        for (const CCodeRange& range : ranges)
            total += range.last - range.first + 1;
        return total;
    };
    switch (version) {
    case VERSION_0: return count(kVersion0Ranges);
    case VERSION_1: return count(kVersion1Ranges);
    case VERSION_3: return utf8 ? count(kVersion3Utf8Ranges) : count(kVersion3ShiftJisRanges);
    }
    return 0;
}

// Returns true on a short read; the bytes are assembled little-endian regardless of host order.
bool CRenderedFontFile::ReadInt32(std::int32_t& value)
{
    std::uint8_t bytes[4];
    if (m_file->Read(bytes, 4) != 4)
        return true;
    value = static_cast<std::int32_t>(std::uint32_t {bytes[0]} | std::uint32_t {bytes[1]} << 8 |
        std::uint32_t {bytes[2]} << 16 | std::uint32_t {bytes[3]} << 24);
    return false;
}

bool CRenderedFontFile::ReadVersion()
{
    char tag[4];
    if (m_file->Seek(0, SeekOrigin::Begin) != 0 || m_file->Read(tag, 4) != 4)
        return true;
    m_color = false;
    if (std::memcmp(tag, "rft0", 4) == 0)
        m_version = VERSION_0;
    else if (std::memcmp(tag, "rft1", 4) == 0)
        m_version = VERSION_1;
    else if (std::memcmp(tag, "rft2", 4) == 0) {
        m_version = VERSION_1;
        m_color = true;
    } else if (std::memcmp(tag, "rft3", 4) == 0)
        m_version = VERSION_3;
    else
        return true;
    return false;
}

bool CRenderedFontFile::OpenWindow(std::int64_t entry)
{
    std::int32_t offset = 0;
    std::int32_t length = 0;
    // Entry 3, for example, is read at offset 4 + 8 × 3 = 28. A negative index from FindEntry
    // fails before any seek.
    if (entry < 0 || m_file->Seek(kDirectoryStart + kEntrySize * entry, SeekOrigin::Begin) != 0 || ReadInt32(offset) ||
        ReadInt32(length))
        return true;
    // An empty entry is a code without a glyph. A directory that points
    // outside the file gives no glyph rather than a read past its end.
    if (offset < 0 || length <= 0 || static_cast<std::int64_t>(offset) + length > m_fileSize)
        return true;
    m_start = offset;
    m_length = length;
    m_position = 0;
    return false;
}

bool CRenderedFontFile::IsUtf8File(const std::string& name)
{
    // One answer per file name for the life of the process, so a header is parsed at most once per
    // name.
    static std::unordered_map<std::string, bool> charsetOfFile;
    if (const auto found = charsetOfFile.find(name); found != charsetOfFile.end())
        return found->second;
    bool utf8 = false;
    std::string header;
    // This moves the window to entry 0; OpenGlyph reopens the window on the wanted entry
    // afterwards.
    if (!OpenWindow(0) && !ReadRenderedFontHeader(*this, header)) {
        CIni ini(Charset::Utf8);
        ini.Parse(header);
        utf8 = ini.GetString("FONT", "CHARSET", "") == "UTF-8";
    }
    charsetOfFile.emplace(name, utf8);
    return utf8;
}

bool CRenderedFontFile::OpenGlyph(std::string_view name, std::uint16_t code)
{
    Close();
    m_file = m_files->Create();
    std::string fileName(name);
    // The name is tried as given first, then with ".rft" appended.
    if (m_file->Open(fileName)) {
        fileName += ".rft";
        if (m_file->Open(fileName)) {
            Close();
            return true;
        }
    }
    m_fileSize = m_file->Size();
    if (m_fileSize < kDirectoryStart || ReadVersion()) {
        Close();
        return true;
    }
    // Only version 3 files consult the header; the other versions have a single range table.
    const bool utf8 = m_version == VERSION_3 && IsUtf8File(std::string(name));
    if (OpenWindow(FindEntry(m_version, utf8, code))) {
        Close();
        return true;
    }
    return false;
}

bool ReadRenderedFontHeader(CRenderedFontFile& window, std::string& text)
{
    // Reads the whole current window. A window longer than kMaxHeaderLength or not readable in
    // full gives true and no text.
    const std::int64_t length = window.Size();
    if (length < 0 || length > CRenderedFontFile::kMaxHeaderLength || window.Seek(0, SeekOrigin::Begin) != 0)
        return true;
    text.resize(static_cast<std::size_t>(length));
    if (window.Read(text.data(), text.size()) != text.size())
        return true;
    return false;
}

}  // namespace navarel
