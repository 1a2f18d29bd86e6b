#include "ENGINE/Parameters.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace navarel {

std::int32_t ReadDecimal(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t GetIntParam(const CScriptBlock& block, std::string_view key, std::int32_t fallback)
{
    const std::string* value = block.FindParam(key);
    return value ? ReadDecimal(*value) : fallback;
}

const std::string& GetTextParam(const CScriptBlock& block, std::string_view key)
{
    static const std::string empty;
    const std::string* value = block.FindParam(key);
    return value ? *value : empty;
}

}  // namespace navarel
