#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace navarel {

class CIni;
class CDynamicVariables;

// One key of section "WINDOWS" of system.ini and the ini.* value it sets.
// Int keys read a decimal number with optional sign (other text reads as 0),
// bool keys are true when that number is not 0, text keys take the trimmed
// value.
struct CSystemIniKey {
    enum class Type { Int, Bool, Text };

    const char* m_key;
    const char* m_name;
    Type m_type;
    // The default of an int or bool key (bools as 0 or 1).
    std::int32_t m_number;
    // The default of a text key.
    const char* m_text;
};

// Every key system.ini may hold, in the order the defaults are set.
std::span<const CSystemIniKey> GetSystemIniKeys();

// Sets every ini.* value to its default, then overlays the keys of section
// "WINDOWS" of "system.ini" (a loose file in the game folder first, then the
// default archive). True when the file could not be read; the defaults then
// stay, and start-up goes on.
bool LoadSystemIni(CDynamicVariables& variables);

// Overlays the keys found in an already parsed system.ini on the values in
// variables: an absent key, or an empty value of a number key, keeps the
// current value.
void ApplySystemIni(const CIni& ini, CDynamicVariables& variables);

// The debug server's TCP port for an ini.DebugServer value: the value taken
// as an unsigned 16-bit number, or 0 (no server) outside 1024 to 49151.
std::uint16_t GetDebugServerPort(std::int32_t value);

}  // namespace navarel
