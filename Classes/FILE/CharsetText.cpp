/*
 * Maps the engine's Charset to the platform's encodings and converts text to and from UTF-8
 * through the platform converter. It also interprets CHARSET setting names by a comparison that
 * ignores letter case.
 */
#include "FILE/CharsetText.h"

#include "PLATFORM/TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace navarel {

namespace {

platform::TextEncoding EncodingOf(Charset charset)
{
    switch (charset) {
    case Charset::ShiftJis: return platform::TextEncoding::ShiftJis;
    case Charset::EucJp: return platform::TextEncoding::EucJp;
    case Charset::Utf8: return platform::TextEncoding::Utf8;
    }
    // Values outside the enumerators fall back to Shift_JIS.
    return platform::TextEncoding::ShiftJis;
}

bool SameLetters(std::string_view left, std::string_view right)
{
    // The four-iterator form of equal makes strings of different lengths unequal; casting to
    // unsigned char keeps tolower defined for bytes above 0x7F.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::string ConvertFromUtf8(Charset charset, std::string_view utf8)
{
    // UTF-8 input is copied without calling the converter; ConvertToUtf8 has no such shortcut.
    if (charset == Charset::Utf8)
        return std::string(utf8);
    return platform::ConvertText(utf8, platform::TextEncoding::Utf8, EncodingOf(charset));
}

std::string ConvertToUtf8(Charset charset, std::string_view text)
{
    return platform::ConvertText(text, EncodingOf(charset), platform::TextEncoding::Utf8);
}

Charset CharsetFromSettingName(std::string_view name)
{
    return SameLetters(name, "UTF-8") ? Charset::Utf8 : Charset::ShiftJis;
}

bool IsKnownCharsetName(std::string_view name)
{
    return SameLetters(name, "UTF-8") || SameLetters(name, "Shift_JIS");
}

}  // namespace navarel
