/*
 * Reads tag parameters as integers or text, with a fallback or the empty text when a parameter is
 * absent.
 */
#include "ENGINE/Parameters.h"

#include "FILE/DecimalText.h"

namespace navarel {

std::int32_t ReadDecimal(const std::string& text)
{
    return ParseDecimal(text);
}

std::int32_t GetIntParam(const CScriptBlock& block, std::string_view key, std::int32_t fallback)
{
    const std::string* value = block.FindParam(key);
    return value ? ReadDecimal(*value) : fallback;
}

const std::string& GetTextParam(const CScriptBlock& block, std::string_view key)
{
    // A static empty string keeps the returned reference valid; otherwise the reference points
    // into the block and lives as long as it does.
    static const std::string empty;
    const std::string* value = block.FindParam(key);
    return value ? *value : empty;
}

}  // namespace navarel
