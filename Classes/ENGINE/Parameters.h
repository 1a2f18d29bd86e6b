#pragma once

#include "SCRIPT/CScriptBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navarel {

// A parameter read the way every tag handler reads integers: leading blanks
// and a sign are allowed, reading stops at the first other character, text
// without digits reads as 0, and values beyond the 32-bit range saturate.
std::int32_t ReadDecimal(const std::string& text);

// The parameter as an integer, or fallback when the block lacks it.
std::int32_t GetIntParam(const CScriptBlock& block, std::string_view key, std::int32_t fallback);

// The parameter's text, or the empty text when the block lacks it.
const std::string& GetTextParam(const CScriptBlock& block, std::string_view key);

}  // namespace navarel
