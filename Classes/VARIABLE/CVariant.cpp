#include "VARIABLE/CVariant.h"

#include <charconv>
#include <limits>

namespace navarel {

namespace {

bool IsHexPrefix(std::string_view text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

bool IsConversionBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C library's unsigned long conversion with a 32-bit unsigned long, the
// width the scenario language was defined with: leading blanks and one sign
// are accepted, digits are taken up to the first invalid byte, a minus sign
// negates modulo 2^32, and a value beyond 32 bits gives all ones whatever
// its sign.
std::int32_t ConvertUnsigned32(std::string_view text, int base)
{
    std::size_t i = 0;
    while (i < text.size() && IsConversionBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Base 16 accepts its prefix again after the blanks and the sign, but
    // only when a hexadecimal digit follows it.
    if (base == 16 && IsHexPrefix(text.substr(i)) && i + 2 < text.size() && DigitValue(text[i + 2]) < 16)
        i += 2;
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit) {
            overflow = true;
            value = limit;
        }
    }
    std::uint32_t result = overflow ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
    if (negative && !overflow)
        result = 0u - result;
    return static_cast<std::int32_t>(result);
}

}  // namespace

const std::string& CVariant::GetString() const
{
    if (!m_isString && !m_otherValid) {
        char buffer[16];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, m_integer);
        m_string.assign(buffer, end);
        m_otherValid = true;
    }
    return m_string;
}

std::int32_t CVariant::GetInt() const
{
    if (m_isString && !m_otherValid) {
        m_integer = ConvertUnsigned32(m_string, IsHexPrefix(m_string) ? 16 : 10);
        m_otherValid = true;
    }
    return m_integer;
}

bool CVariant::IsNumeric() const
{
    if (!m_isString)
        return true;
    std::string_view text = m_string;
    if (text.empty())
        return false;
    if (IsHexPrefix(text)) {
        for (const char c : text.substr(2)) {
            if (DigitValue(c) >= 16)
                return false;
        }
        return true;
    }
    if (text.front() == '-')
        text.remove_prefix(1);
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void CVariant::SetString(std::string value)
{
    m_string = std::move(value);
    m_isString = true;
    m_otherValid = false;
}

void CVariant::SetInt(std::int32_t value)
{
    m_integer = value;
    m_isString = false;
    m_otherValid = false;
}

}  // namespace navarel
