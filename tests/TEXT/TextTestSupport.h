/*
 * Test doubles for the text code: CMemoryFiles serves named byte vectors as files, and CFixedFont
 * produces solid glyphs whose sizes follow from the selected size. Put stores bytes under a name,
 * and each CMemoryFile from Create reads straight from the factory's map by reference, so a later
 * Put is seen and the factory must outlive its files. CFixedFont needs a successful Select with
 * its own face before GetGlyph, because glyph height and default widths come from the size stored
 * there.
 */
#pragma once

#include "FILE/CFile.h"
#include "TEXT/CFont.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace navarel::test {

// Game files held in memory, by name.
class CMemoryFiles : public CFileFactory {
public:
    void Put(const std::string& name, std::vector<std::uint8_t> bytes) { m_files[name] = std::move(bytes); }
    // Each call gives a new file with nothing open; Open must succeed before reads return data.
    std::unique_ptr<CFile> Create() const override { return std::make_unique<CMemoryFile>(m_files); }

private:
    class CMemoryFile : public CFile {
    public:
        explicit CMemoryFile(const std::map<std::string, std::vector<std::uint8_t>>& files) : m_files(files) { }
        bool Open(std::string_view path) override
        {
            const auto found = m_files.find(std::string(path));
            // An exact, case-sensitive name match is needed; the pointer refers to the vector
            // inside the factory's map.
            m_data = found == m_files.end() ? nullptr : &found->second;
            m_position = 0;
            // Returns true when no entry has that name, leaving the file shut so Read gives 0 and
            // Seek, Tell and Size give -1.
            return m_data == nullptr;
        }
        std::size_t Read(void* buffer, std::size_t count) override
        {
            if (!m_data || m_position >= static_cast<std::int64_t>(m_data->size()))
                return 0;
            // Clamps to what is left: with 10 bytes, position 7 and count 5, n is 3 and the
            // position ends at 10.
            const std::size_t n = std::min(count, m_data->size() - static_cast<std::size_t>(m_position));
            std::memcpy(buffer, m_data->data() + m_position, n);
            m_position += static_cast<std::int64_t>(n);
            return n;
        }
        int Seek(std::int64_t offset, SeekOrigin origin) override
        {
            if (!m_data)
                return -1;
            const std::int64_t base = origin == SeekOrigin::Begin ? 0
                : origin == SeekOrigin::Current                   ? m_position
                                                                  : static_cast<std::int64_t>(m_data->size());
            // Only a target below zero is refused, leaving the position unchanged; positions past
            // the end are accepted and a later Read there returns 0. With 10 bytes, Seek(-3, End)
            // gives 7 and Seek(-11, End) fails.
            if (base + offset < 0)
                return -1;
            m_position = base + offset;
            return 0;
        }
        std::int64_t Tell() override { return m_data ? m_position : -1; }
        std::int64_t Size() override { return m_data ? static_cast<std::int64_t>(m_data->size()) : -1; }
        int Close() override
        {
            m_data = nullptr;
            return 0;
        }

    private:
        // A reference, not a copy, of the factory's map.
        const std::map<std::string, std::vector<std::uint8_t>>& m_files;
        const std::vector<std::uint8_t>* m_data = nullptr;
        std::int64_t m_position = 0;
    };

    std::map<std::string, std::vector<std::uint8_t>> m_files;
};

// A font source with glyphs of known size: every code has a fully covered
// cell, half the size wide for one-byte codes and the size wide for others,
// unless a width is set for the code; spaces are blank. Codes in the missing list have no
// picture. It accepts only its own face.
class CFixedFont : public CFont {
public:
    explicit CFixedFont(std::string face) : m_face(std::move(face)) { }

    void SetWidth(std::uint16_t code, std::int32_t width) { m_widths[code] = width; }
    // GetGlyph reads any negative width as "no picture", so SetMissing and SetWidth replace each
    // other for the same code.
    void SetMissing(std::uint16_t code) { m_widths[code] = -1; }
    int GetSelectCount() const { return m_selects; }
    const std::string& GetFace() const { return m_face; }
    void SetBands(std::int32_t underlinePosition, std::int32_t underlineSize, std::int32_t strikeoutPosition,
        std::int32_t strikeoutSize)
    {
        // Passes the values on in strikeout-first order, the reverse of this method's parameter
        // order.
        SetMetrics(strikeoutSize, strikeoutPosition, underlineSize, underlinePosition);
    }

    // Counts every call, matching or not; another face returns true and keeps the previous size.
    bool Select(std::string_view face, std::int32_t, std::uint8_t size, bool, bool) override
    {
        ++m_selects;
        if (face != m_face)
            return true;
        m_size = size;
        return false;
    }
    bool GetGlyph(std::uint16_t code, CGlyph& out) override
    {
        // With size 20, code 0x41 gets width 10 and code 0x3042 gets width 20.
        std::int32_t width = code < 0x100 ? m_size / 2 : m_size;
        if (const auto found = m_widths.find(code); found != m_widths.end())
            width = found->second;
        if (width < 0)
            return true;
        // At least one column is allocated so a zero width still has storage; the buffer is
        // refilled on every call, so a handed-out pointer stays valid only until the next
        // GetGlyph.
        m_pixels.assign(static_cast<std::size_t>(std::max(width, 1)) * m_size, 255);
        out = CGlyph {};
        // A zero width or a space code yields no pixels, while the cell sizes are still filled in.
        out.pixels = width > 0 && !IsSpaceCode(code, m_charset) ? m_pixels.data() : nullptr;
        out.cellWidth = out.pixelWidth = width;
        out.cellHeight = out.pixelHeight = m_size;
        out.pitch = width;
        return false;
    }

private:
    std::string m_face;
    std::map<std::uint16_t, std::int32_t> m_widths;
    std::vector<std::uint8_t> m_pixels;
    int m_selects = 0;
};

}  // namespace navarel::test
