/*
 * Converts single characters to one UTF-16 unit: Shift_JIS codes go through the platform text
 * converter and are remembered in a lazily filled table, and UTF-8 sequences are decoded directly.
 * ShiftJisToUtf16 passes ASCII through. Any other code goes to ConvertShiftJis on its first
 * request, and ConvertShiftJis decodes the converter's UTF-8 output with Utf8ToUtf16.
 */
#include "TEXT/CharacterCodes.h"

#include "PLATFORM/TextEncoding.h"

#include <array>
#include <string>

namespace navarel {

namespace {

// Marks a table entry that has not been converted yet; a finished conversion, including 0,
// replaces it.
constexpr std::uint16_t kNotConverted = 0xFFFF;

std::uint16_t ConvertShiftJis(std::uint16_t code)
{
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    // A code below 0x100 is one byte and only its low byte is passed, so 0xB1 becomes the single
    // byte 0xB1, while 0x1234 passes 0x12 then 0x34.
    const std::string_view text = code < 0x100 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2);
    const std::string utf8 =
        platform::ConvertText(text, platform::TextEncoding::ShiftJis, platform::TextEncoding::Utf8);
    // An unconvertible code comes back as one "?" per byte.
    if (utf8.empty() || static_cast<unsigned char>(utf8[0]) < 0x80)
        return 0;
    return Utf8ToUtf16(utf8.data(), utf8.size());
}

}  // namespace

std::uint16_t ShiftJisToUtf16(std::uint16_t code)
{
    if (code < 0x80)
        return code;
    static std::array<std::uint16_t, 65536> table = [] {
        std::array<std::uint16_t, 65536> fresh;
        fresh.fill(kNotConverted);
        return fresh;
    }();
    std::uint16_t& entry = table[code];
    if (entry == kNotConverted)
        entry = ConvertShiftJis(code);
    return entry;
}

std::uint16_t Utf8ToUtf16(const char* text, std::size_t available)
{
    if (available == 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return lead;
    std::size_t length = 0;
    std::uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value > 0x10FFFF)
        return 0;
    if (value >= 0x10000)
        return static_cast<std::uint16_t>(0xD800 + ((value - 0x10000) >> 10));
    return static_cast<std::uint16_t>(value);
}

}  // namespace navarel
