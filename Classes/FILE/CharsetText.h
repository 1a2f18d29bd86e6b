#pragma once

#include "FILE/Charset.h"

#include <string>
#include <string_view>

namespace navarel {

// Engine texts live in the source as UTF-8; scripts see them in the game's
// charset, and the terminal gets everything as UTF-8.
std::string ConvertFromUtf8(Charset charset, std::string_view utf8);
std::string ConvertToUtf8(Charset charset, std::string_view text);

// The charset a CHARSET setting selects: "UTF-8" in any letter case selects
// UTF-8, every other value Shift_JIS.
Charset CharsetFromSettingName(std::string_view name);
// Whether a CHARSET setting names a charset on purpose: "UTF-8" or
// "Shift_JIS", in any letter case. Other values still select Shift_JIS.
bool IsKnownCharsetName(std::string_view name);

}  // namespace navarel
