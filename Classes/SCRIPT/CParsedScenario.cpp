/*
 * Keeps a scenario's blocks as fixed-size records whose names, keys and values are ranges in one
 * shared text buffer. Append copies a block's strings into that buffer and stores its parameters
 * next to each other in m_params, so a block's parameters are the slice that starts at firstParam
 * and holds paramCount entries. Readers turn ranges back into views, and FindParamRecord
 * binary-searches the slice, which needs the ascending-key order that Append requires. GetBlock
 * and ToBlocks rebuild standalone CScriptBlock values from the records.
 */
#include "SCRIPT/CParsedScenario.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace navarel {

namespace {

// The largest value a 32-bit offset or length can hold; AppendText and Append keep the text size
// and the parameter count within it, so the narrowing casts below lose nothing.
constexpr std::size_t MaximumOffset = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::string_view CParsedScenario::GetName(std::size_t index) const
{
    return GetText(m_blocks.at(index).name);
}

std::optional<std::string_view> CParsedScenario::FindParam(std::size_t index, std::string_view key) const
{
    const CParamRecord* const found = FindParamRecord(index, key);
    if (found == nullptr)
        return std::nullopt;
    return GetText(found->value);
}

CScriptBlock CParsedScenario::GetBlock(std::size_t index) const
{
    const CBlockRecord& record = m_blocks.at(index);
    CScriptParams params;
    // Keys come out of the slice in ascending order, so each insert_or_assign lands at the end of
    // the reserved vector without shifting entries.
    params.reserve(record.paramCount);
    for (std::uint32_t i = 0; i < record.paramCount; ++i) {
        const CParamRecord& param = m_params[record.firstParam + i];
        params.insert_or_assign(std::string(GetText(param.key)), std::string(GetText(param.value)));
    }
    return {record.type, record.line, std::string(GetText(record.name)), std::move(params)};
}

std::vector<CScriptBlock> CParsedScenario::ToBlocks() const
{
    std::vector<CScriptBlock> blocks;
    blocks.reserve(m_blocks.size());
    for (std::size_t index = 0; index < m_blocks.size(); ++index)
        blocks.push_back(GetBlock(index));
    return blocks;
}

void CParsedScenario::Reserve(std::size_t sourceBytes)
{
    // Scenario text averages well over 16 bytes a block and a parameter
    // per 48 bytes; the caps keep a huge file from asking for it all up
    // front.
    constexpr std::size_t BytesPerBlock = 16;
    constexpr std::size_t BytesPerParam = 48;
    // For a 32 MiB source (33,554,432 bytes) this asks for 2,097,153 blocks, capped to 1,048,576,
    // and 699,051 parameters, which stays under the cap.
    constexpr std::size_t MaximumReserve = std::size_t {1} << 20;
    m_blocks.reserve(std::min(sourceBytes / BytesPerBlock + 1, MaximumReserve));
    m_params.reserve(std::min(sourceBytes / BytesPerParam + 1, MaximumReserve));
    m_text.reserve(std::min(sourceBytes, MaximumOffset));
}

void CParsedScenario::Append(Type type, std::int32_t line, std::string_view name, const CScriptParams& params)
{
    if (m_params.size() + params.size() > MaximumOffset)
        throw std::length_error("scenario has too many parameters");
    CBlockRecord record;
    record.type = type;
    record.line = line;
    record.name = AppendText(name);
    // The parameters are pushed right after this index with nothing in between, so the block's
    // slice runs from firstParam to firstParam + paramCount.
    record.firstParam = static_cast<std::uint32_t>(m_params.size());
    record.paramCount = static_cast<std::uint32_t>(params.size());
    for (const auto& [key, value] : params)
        m_params.push_back({AppendText(key), AppendText(value)});
    m_blocks.push_back(record);
}

void CParsedScenario::ClearParam(std::size_t index, std::string_view key)
{
    const CParamRecord* const found = FindParamRecord(index, key);
    // The const record is turned back into an index so it can be written through the vector; only
    // the length is zeroed, so the old value's bytes stay in the text buffer.
    if (found != nullptr)
        m_params[static_cast<std::size_t>(found - m_params.data())].value.length = 0;
}

void CParsedScenario::Clear()
{
    m_blocks.clear();
    m_params.clear();
    m_text.clear();
}

CParsedScenario::CTextRange CParsedScenario::AppendText(std::string_view text)
{
    // Offsets are 32-bit to keep the records small; text beyond that is
    // refused like any allocation too large to make.
    if (text.size() > MaximumOffset - m_text.size())
        throw std::length_error("scenario text exceeds 4 GiB");
    const CTextRange range {static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(text.size())};
    m_text.append(text);
    return range;
}

const CParsedScenario::CParamRecord* CParsedScenario::FindParamRecord(std::size_t index, std::string_view key) const
{
    const CBlockRecord& record = m_blocks.at(index);
    const CParamRecord* const first = m_params.data() + record.firstParam;
    const CParamRecord* const last = first + record.paramCount;
    const CParamRecord* const found = std::lower_bound(first, last, key,
        [this](const CParamRecord& param, std::string_view name) { return GetText(param.key) < name; });
    // lower_bound yields the first key not below the name; the equality test turns a near miss
    // into null.
    return found != last && GetText(found->key) == key ? found : nullptr;
}

}  // namespace navarel
