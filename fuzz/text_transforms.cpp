// Runs the byte-string transformations of the "var" tag over arbitrary
// bytes. The input is split at NUL bytes into the text, a delimiter and an
// escape; its first byte chooses the charset the split steps through.
// Decoding what was encoded must give the text back.
#include "VARIABLE/TextTransforms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

std::array<std::string_view, 3> SplitAtNul(std::string_view input)
{
    std::array<std::string_view, 3> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t end = i + 1 < parts.size() ? input.find('\0') : std::string_view::npos;
        parts[i] = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace transforms = navarel::text_transforms;
    if (size == 0)
        return 0;
    const navarel::Charset charset = data[0] % 2 ? navarel::Charset::Utf8 : navarel::Charset::ShiftJis;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::array<std::string_view, 3> parts = SplitAtNul(input);
    const std::string_view text = parts[0];

    if (transforms::UrlDecode(transforms::UrlEncode(input)) != input)
        std::abort();
    static_cast<void>(transforms::UrlDecode(input));
    static_cast<void>(transforms::Base64Encode(input));
    static_cast<void>(transforms::HmacSha1Base64(text, parts[1]));
    static_cast<void>(transforms::CharacterReferencesToUtf8(input));
    static_cast<void>(transforms::SplitEscaped(text, parts[1], parts[2], charset));
    std::tm time {};
    time.tm_year = static_cast<int>(size) - 1900;
    static_cast<void>(transforms::FormatDateTime(text, time));
    return 0;
}
