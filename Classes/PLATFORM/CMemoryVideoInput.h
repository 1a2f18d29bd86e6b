/*
 * Serves video bytes from a span as a seekable input. Read copies from the current position and
 * advances it, Seek moves the position within the span, and GetSize reports the span's length. The
 * bytes are never copied, so their storage must outlive the input.
 */
#pragma once

#include "PLATFORM/IVideoDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace navarel::platform {

// Video bytes in memory, which must outlive the input: for files read whole
// and for fuzzing the decoder without any file.
class CMemoryVideoInput final : public IVideoInput {
public:
    explicit CMemoryVideoInput(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    std::int64_t Read(std::uint8_t* buffer, std::int64_t size) override
    {
        // A negative size counts as zero, and the count stops at the end: with 100 bytes, position
        // 90 and size 16, 10 bytes are copied and the position becomes 100.
        const std::size_t count = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), m_bytes.size() - m_position);
        if (count > 0)
            std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return static_cast<std::int64_t>(count);
    }
    bool Seek(std::int64_t position) override
    {
        // Seek keeps the position within 0 to size, so the subtraction in Read cannot underflow; a
        // position equal to the size is allowed and reads nothing.
        if (position < 0 || static_cast<std::uint64_t>(position) > m_bytes.size())
            return true;
        m_position = static_cast<std::size_t>(position);
        return false;
    }
    std::int64_t GetSize() const override { return static_cast<std::int64_t>(m_bytes.size()); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

}  // namespace navarel::platform
