#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace navarel {

// A scenario value: a 32-bit integer or a byte string. One form is
// authoritative; the other is computed on first use and cached until the
// value changes, so a variable that is only ever read as a number is
// converted once.
class CVariant {
public:
    CVariant() = default;
    explicit CVariant(std::int32_t value) : m_integer(value) { }
    explicit CVariant(std::string value) : m_isString(true), m_string(std::move(value)) { }

    // The decimal form of an integer, or the string itself.
    const std::string& GetString() const;
    // The string read as an unsigned 32-bit number (hexadecimal after a
    // leading "0x", decimal otherwise) and taken as signed, so "-5" reads
    // as -5; 0 when nothing converts, all ones when out of range.
    std::int32_t GetInt() const;
    bool IsString() const { return m_isString; }
    // Whether "+" adds rather than concatenates: integers always; strings
    // that are "0x" plus hexadecimal digits, or an optional "-" plus decimal
    // digits. The empty string is not numeric.
    bool IsNumeric() const;

    void SetString(std::string value);
    void SetInt(std::int32_t value);

private:
    bool m_isString = false;
    mutable bool m_otherValid = false;
    mutable std::string m_string;
    mutable std::int32_t m_integer = 0;
};

}  // namespace navarel
