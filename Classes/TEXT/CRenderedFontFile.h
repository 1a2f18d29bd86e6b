#pragma once

#include "FILE/CFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

// A window onto one glyph's bytes inside a pre-rendered font file (".rft"):
// reads, seeks and positions stay inside the glyph's data, so an image
// decoder sees the glyph image as a file of its own.
//
// The file starts with a version tag ("rft0" to "rft3") and a directory of
// (offset, length) pairs, one per code of the version's code ranges. In
// "rft3" the entry of code 0 holds an ini text header whose FONT/CHARSET
// value "UTF-8" selects the Unicode ranges.
class CRenderedFontFile : public CFile {
public:
    enum Version : std::int32_t { VERSION_0 = 0, VERSION_1 = 1, VERSION_3 = 3 };
    // Header texts beyond this are refused as corrupt.
    static constexpr std::int32_t kMaxHeaderLength = 64 * 1024;

    explicit CRenderedFontFile(std::shared_ptr<const CFileFactory> files) : m_files(std::move(files)) { }
    ~CRenderedFontFile() override;

    std::unique_ptr<CFile> Clone(bool copyState) override;
    // A window is only opened through OpenGlyph: this always fails.
    bool Open(std::string_view path) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    int Seek(std::int64_t offset, SeekOrigin origin) override;
    // The position inside the window, -1 outside it.
    std::int64_t Tell() override;
    std::int64_t Size() override;
    int Close() override;

    // Opens the window on the glyph data of code in the file name (or name
    // + ".rft"); true when the file, its tag or the code's entry is missing,
    // or the entry lies outside the file.
    [[nodiscard]] bool OpenGlyph(std::string_view name, std::uint16_t code);
    std::int32_t GetVersion() const { return m_version; }
    bool IsColor() const { return m_color; }

    // The directory index of code for the version (and, for version 3,
    // the range table chosen by the header); -1 when no range holds it.
    static std::int64_t FindEntry(std::int32_t version, bool utf8, std::uint16_t code);
    // The number of directory entries of the version's range table.
    static std::int64_t CountEntries(std::int32_t version, bool utf8);

private:
    [[nodiscard]] bool ReadInt32(std::int32_t& value);
    [[nodiscard]] bool ReadVersion();
    bool IsUtf8File(const std::string& name);
    [[nodiscard]] bool OpenWindow(std::int64_t entry);

    std::shared_ptr<const CFileFactory> m_files;
    std::unique_ptr<CFile> m_file;
    std::int64_t m_fileSize = 0;
    std::int32_t m_start = 0;
    std::int32_t m_length = 0;
    std::int64_t m_position = 0;
    std::int32_t m_version = VERSION_0;
    bool m_color = false;
};

// The bytes of the "rft3" header of a pre-rendered font file, or none.
[[nodiscard]] bool ReadRenderedFontHeader(CRenderedFontFile& window, std::string& text);

}  // namespace navarel
