/*
 * Text helpers for HTTP: percent-encoding of request text, and cutting a received body at its
 * first zero byte.
 */
#include "NETWORK/HttpText.h"

namespace navarel {

std::string PercentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        // High nibble, then low: byte 0x20 becomes "%20".
        encoded += digits[byte >> 4];
        encoded += digits[byte & 0x0F];
    }
    return encoded;
}

std::string_view TextUpToFirstZero(std::string_view body)
{
    // With no zero byte, find gives npos and the whole body is kept.
    return body.substr(0, body.find('\0'));
}

}  // namespace navarel
