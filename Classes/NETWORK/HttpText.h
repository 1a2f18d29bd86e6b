#pragma once

#include <string>
#include <string_view>

namespace navarel {

// Letters, digits and "-._~" pass; every other byte becomes "%XX" with
// upper-case hexadecimal digits.
std::string PercentEncode(std::string_view text);

// A received body as scripts see it: the text up to its first zero byte.
std::string_view TextUpToFirstZero(std::string_view body);

}  // namespace navarel
