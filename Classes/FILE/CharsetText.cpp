#include "FILE/CharsetText.h"

#include "PLATFORM/TextEncoding.h"

namespace navarel {

namespace {

platform::TextEncoding EncodingOf(Charset charset)
{
    switch (charset) {
    case Charset::ShiftJis: return platform::TextEncoding::ShiftJis;
    case Charset::EucJp: return platform::TextEncoding::EucJp;
    case Charset::Utf8: return platform::TextEncoding::Utf8;
    }
    return platform::TextEncoding::ShiftJis;
}

}  // namespace

std::string ConvertFromUtf8(Charset charset, std::string_view utf8)
{
    if (charset == Charset::Utf8)
        return std::string(utf8);
    return platform::ConvertText(utf8, platform::TextEncoding::Utf8, EncodingOf(charset));
}

std::string ConvertToUtf8(Charset charset, std::string_view text)
{
    return platform::ConvertText(text, EncodingOf(charset), platform::TextEncoding::Utf8);
}

}  // namespace navarel
