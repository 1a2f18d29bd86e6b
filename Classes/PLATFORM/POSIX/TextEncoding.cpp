#include "PLATFORM/TextEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace navarel::platform {

namespace {

const char* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::ShiftJis: return "CP932";
    case TextEncoding::EucJp: return "EUC-JP";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Iso2022Jp: return "ISO-2022-JP";
    }
    return "UTF-8";
}

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

std::string ConvertText(std::string_view text, TextEncoding from, TextEncoding to)
{
    // Every supported encoding keeps ASCII as it is, but ASCII bytes in
    // ISO-2022-JP may be escape sequences that select other characters.
    if (from == to || (from != TextEncoding::Iso2022Jp && IsAscii(text)))
        return std::string(text);

    const iconv_t converter = ::iconv_open(EncodingName(to), EncodingName(from));
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::string(text);

    std::string result;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t converted = ::iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (converted != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An invalid or incomplete sequence, or a character the target
        // lacks: mark the byte and go on after it.
        result += '?';
        ++in;
        --inLeft;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    ::iconv(converter, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    ::iconv_close(converter);
    return result;
}

}  // namespace navarel::platform
