/*
 * Serves one fuzz input as a file. CMemoryFileFactory hands out CMemoryFile objects that share the
 * caller's bytes but each keep their own position and open flag. A file must be opened under its
 * one name before Read, Seek, Tell or Size give anything.
 */
#pragma once

// A file factory that serves a fuzz input under one name, for the loader
// fuzz targets.
#include "FILE/CFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace navarel::fuzz {

// A file that serves the fuzz input under one name.
class CMemoryFile : public CFile {
public:
    CMemoryFile(std::string name, const std::uint8_t* data, std::size_t size)
        : m_name(std::move(name)), m_data(data), m_size(size)
    {
    }

    // Returns false on success. The path must equal the name byte for byte; any other path leaves
    // the file closed, so Read returns 0.
    bool Open(std::string_view path) override
    {
        m_open = path == m_name;
        m_position = 0;
        return !m_open;
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        if (!m_open || m_position >= m_size || count == 0) {
            return 0;
        }
        // Example: size 10, position 7 and count 5 copy 3 bytes and leave the position at 10, so
        // the next Read returns 0.
        const std::size_t n = std::min(count, m_size - m_position);
        std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }
    int Seek(std::int64_t offset, SeekOrigin origin) override
    {
        const std::int64_t base = origin == SeekOrigin::Begin ? 0
            : origin == SeekOrigin::Current                   ? static_cast<std::int64_t>(m_position)
                                                              : static_cast<std::int64_t>(m_size);
        // A target past the end is accepted, and Read then returns 0. Only a negative target
        // fails, e.g. Current at position 2 with offset -3.
        if (!m_open || base + offset < 0) {
            return -1;
        }
        m_position = static_cast<std::size_t>(base + offset);
        return 0;
    }
    std::int64_t Tell() override { return m_open ? static_cast<std::int64_t>(m_position) : -1; }
    std::int64_t Size() override { return m_open ? static_cast<std::int64_t>(m_size) : -1; }
    int Close() override
    {
        m_open = false;
        return 0;
    }

private:
    std::string m_name;
    // Not owned: the caller's bytes must outlive every file made from them.
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    bool m_open = false;
};

class CMemoryFileFactory : public CFileFactory {
public:
    CMemoryFileFactory(std::string name, const std::uint8_t* data, std::size_t size)
        : m_name(std::move(name)), m_data(data), m_size(size)
    {
    }
    std::unique_ptr<CFile> Create() const override { return std::make_unique<CMemoryFile>(m_name, m_data, m_size); }

private:
    std::string m_name;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace navarel::fuzz
