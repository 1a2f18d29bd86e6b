/*
 * Implements the byte-string conversions the var tag offers: percent encoding and decoding, Base64
 * and HMAC-SHA1 through OpenSSL, numeric character references to UTF-8, splitting with an escape,
 * and date patterns. Each public function stands alone, reads its input through a view and returns
 * a new string or list, so none of them keeps state between calls. The helpers in the unnamed
 * namespace serve only these functions. SplitEscaped steps text with CharacterLength of the given
 * charset, and hex digits are read with HexDigitValue.
 */
#include "VARIABLE/TextTransforms.h"

#include "FILE/DecimalText.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace navarel::text_transforms {

namespace {

constexpr std::size_t Sha1DigestSize = 20;

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~';
}

int DecimalValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Writes one UTF-16 code unit as one to three UTF-8 bytes; for example 0x3042 gives E3 81 82, from
// 0xE0|0x3, 0x80|0x01 and 0x80|0x02.
void AppendUtf8(std::string& out, std::uint16_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
        // Half of a surrogate pair names no character on its own.
        out += '?';
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement)
{
    std::size_t position = 0;
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again.
    while ((position = text.find(pattern, position)) != std::string::npos) {
        text.replace(position, pattern.size(), replacement);
        position += replacement.size();
    }
}

// Replaces the long form of a field everywhere, or the short form when the
// long one does not occur.
void ReplaceField(std::string& text, std::string_view longForm, std::string_view longValue, std::string_view shortForm,
    std::string_view shortValue)
{
    if (text.find(longForm) != std::string::npos)
        ReplaceAll(text, longForm, longValue);
    else
        ReplaceAll(text, shortForm, shortValue);
}

std::string Format(const char* format, int value)
{
    // Sixteen bytes hold any int in these formats, sign included.
    std::array<char, 16> buffer {};
    std::snprintf(buffer.data(), buffer.size(), format, value);
    return buffer.data();
}

}  // namespace

std::string UrlEncode(std::string_view text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // For example a blank, byte 0x20, becomes %20, and byte 0xE3 becomes %E3.
        if (IsUnreserved(byte)) {
            out += c;
        } else {
            out += '%';
            out += Digits[byte >> 4];
            out += Digits[byte & 0x0F];
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // The bound i + 2 < size makes sure both digits exist, so "%4" at the end of the text is
        // copied unchanged.
        if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) << 4 | HexDigitValue(text[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

std::string Base64Encode(std::string_view bytes)
{
    // The encoder takes an int length, so long texts go in pieces whose
    // size is a multiple of three and therefore need no padding in between.
    constexpr std::size_t PieceSize = 3 * 4096;
    std::string out;
    // Four output characters for every three input bytes, rounded up: 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    // One piece encodes to 4096 * 4 characters, plus one byte for the terminating zero that
    // EVP_EncodeBlock writes.
    std::array<unsigned char, PieceSize / 3 * 4 + 1> encoded {};
    for (std::size_t offset = 0; offset < bytes.size(); offset += PieceSize) {
        const std::string_view piece = bytes.substr(offset, PieceSize);
        const int written = EVP_EncodeBlock(
            encoded.data(), reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
        out.append(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(std::max(written, 0)));
    }
    return out;
}

std::string HmacSha1Base64(std::string_view message, std::string_view key)
{
    // The upper bound exists because HMAC takes the key length as an int.
    if (key.size() < Sha1DigestSize || key.size() > INT_MAX)
        return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int digestSize = 0;
    // A failed HMAC call yields the empty string, the same result as a refused key.
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &digestSize))
        return {};
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digestSize));
}

std::string CharacterReferencesToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "&#") != 0) {
            out += text[i++];
            continue;
        }
        std::size_t cursor = i + 2;
        const bool hexadecimal = cursor < text.size() && (text[cursor] == 'x' || text[cursor] == 'X');
        if (hexadecimal)
            ++cursor;
        const std::size_t digitsStart = cursor;
        // The number saturates like the C library's 32-bit unsigned
        // conversion; only its low 16 bits are used.
        std::uint64_t value = 0;
        while (cursor < text.size()) {
            const int digit = hexadecimal ? HexDigitValue(text[cursor]) : DecimalValue(text[cursor]);
            if (digit < 0)
                break;
            // For example "&#x1F600;" gives 0x1F600, whose low 16 bits 0xF600 are not a surrogate,
            // so three UTF-8 bytes are written.
            value = std::min<std::uint64_t>(value * (hexadecimal ? 16 : 10) + static_cast<unsigned>(digit), 0xFFFFFFFF);
            ++cursor;
        }
        // Without digits only the "&" is copied, and scanning resumes at the "#".
        if (cursor == digitsStart) {
            out += text[i++];
            continue;
        }
        AppendUtf8(out, static_cast<std::uint16_t>(value & 0xFFFF));
        // Skips the closing character; a reference at the very end ends the
        // text.
        i = cursor + 1;
    }
    return out;
}

std::vector<std::string> SplitEscaped(
    std::string_view text, std::string_view delimiter, std::string_view escape, Charset charset)
{
    // Starting with one empty piece lets a trailing delimiter leave an empty last piece: "a,b,"
    // split at "," gives "a", "b" and "".
    std::vector<std::string> pieces(1);
    std::size_t i = 0;
    while (i < text.size()) {
        // The escape is tested before the delimiter, so with escape "\" the text "a\,b" stays one
        // piece, "a,b".
        if (!escape.empty() && text.substr(i).starts_with(escape)) {
            i += escape.size();
            const std::size_t length = CharacterLength(charset, text.data() + i, text.size() - i);
            pieces.back().append(text.substr(i, length));
            i += length;
        } else if (!delimiter.empty() && text.substr(i).starts_with(delimiter)) {
            i += delimiter.size();
            pieces.emplace_back();
        } else {
            const std::size_t length = CharacterLength(charset, text.data() + i, text.size() - i);
            pieces.back().append(text.substr(i, length));
            i += length;
        }
    }
    return pieces;
}

std::string FormatDateTime(std::string_view pattern, const std::tm& time)
{
    std::string text(pattern);
    const int year = time.tm_year + 1900;
    // Adding 100 before the second modulo keeps the two-digit year non-negative even when tm_year
    // + 1900 is negative.
    ReplaceField(text, "yyyy", Format("%04d", year), "yy", Format("%02d", ((year % 100) + 100) % 100));
    // tm_mon counts from 0, so tm_mon 0 gives "01" for MM and "1" for M.
    ReplaceField(text, "MM", Format("%02d", time.tm_mon + 1), "M", Format("%d", time.tm_mon + 1));
    ReplaceField(text, "dd", Format("%02d", time.tm_mday), "d", Format("%d", time.tm_mday));
    ReplaceField(text, "hh", Format("%02d", time.tm_hour), "h", Format("%d", time.tm_hour));
    ReplaceField(text, "mm", Format("%02d", time.tm_min), "m", Format("%d", time.tm_min));
    ReplaceField(text, "ss", Format("%02d", time.tm_sec), "s", Format("%d", time.tm_sec));
    return text;
}

}  // namespace navarel::text_transforms
