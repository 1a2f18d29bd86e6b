#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace navarel {

// The byte encodings scenario text may use. The numeric values are the codes
// scripts and configuration use.
enum class Charset : std::int32_t { ShiftJis = 0, EucJp = 1, Utf8 = 2 };

// How many trail bytes follow a lead byte in the charset (0 for a
// single-byte character). Scanners step over a lead byte and its trail bytes
// as one character so that a trail byte never acts as syntax.
constexpr std::size_t TrailByteCount(Charset charset, std::uint8_t byte)
{
    switch (charset) {
    case Charset::ShiftJis: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 1 : 0;
    case Charset::EucJp: return (byte >= 0xA1 && byte <= 0xF4) || byte == 0x8E ? 1 : 0;
    case Charset::Utf8: return byte & 0x80 ? static_cast<std::size_t>(std::countl_one(byte)) - 1 : 0;
    }
    return 0;
}

// The byte length of the character starting at data[0], never more than the
// bytes available; 0 only when available is 0.
constexpr std::size_t CharacterLength(Charset charset, const std::uint8_t* data, std::size_t available)
{
    if (available == 0)
        return 0;
    const std::size_t length = 1 + TrailByteCount(charset, data[0]);
    return length < available ? length : available;
}

inline std::size_t CharacterLength(Charset charset, const char* data, std::size_t available)
{
    return CharacterLength(charset, reinterpret_cast<const std::uint8_t*>(data), available);
}

}  // namespace navarel
