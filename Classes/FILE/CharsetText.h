#pragma once

#include "FILE/Charset.h"

#include <string>
#include <string_view>

namespace navarel {

// Engine texts live in the source as UTF-8; scripts see them in the game's
// charset, and the terminal gets everything as UTF-8.
std::string ConvertFromUtf8(Charset charset, std::string_view utf8);
std::string ConvertToUtf8(Charset charset, std::string_view text);

}  // namespace navarel
