#pragma once

#include "SCRIPT/CScriptBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// The blocks of one parsed scenario in compact form. A scenario holds
// hundreds of thousands of blocks, so they are not kept as CScriptBlock
// values (a few allocations each): every name, key and value lives in one
// text buffer and the blocks and parameters are fixed-size records of
// offsets into it, three allocations in all, sized once from the source
// length. Reading a block's name or parameters gives views into that buffer,
// valid while the scenario lives and is not appended to; GetBlock makes an
// independent CScriptBlock for code that keeps or changes a block.
class CParsedScenario {
public:
    using Type = CScriptBlock::Type;

    std::size_t size() const { return m_blocks.size(); }
    bool empty() const { return m_blocks.empty(); }
    Type GetType(std::size_t index) const { return m_blocks.at(index).type; }
    std::int32_t GetLine(std::size_t index) const { return m_blocks.at(index).line; }
    std::string_view GetName(std::size_t index) const;
    // The parameter's value, or nothing when the block has no such parameter.
    std::optional<std::string_view> FindParam(std::size_t index, std::string_view key) const;
    CScriptBlock GetBlock(std::size_t index) const;
    std::vector<CScriptBlock> ToBlocks() const;

    // Sizes the storage for a scenario parsed from sourceBytes bytes, so it
    // is rarely outgrown; capacity never written to costs no memory pages.
    void Reserve(std::size_t sourceBytes);
    // Appends a block; the parameters must be in ascending key order with
    // no key twice, as CScriptParams keeps them.
    void Append(Type type, std::int32_t line, std::string_view name, const CScriptParams& params = {});
    // Empties the value of a block's parameter, if it has it.
    void ClearParam(std::size_t index, std::string_view key);
    void Clear();

private:
    struct CTextRange {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct CBlockRecord {
        Type type = Type::Tag;
        std::int32_t line = 0;
        CTextRange name;
        std::uint32_t firstParam = 0;
        std::uint32_t paramCount = 0;
    };
    struct CParamRecord {
        CTextRange key;
        CTextRange value;
    };

    CTextRange AppendText(std::string_view text);
    std::string_view GetText(CTextRange range) const { return {m_text.data() + range.offset, range.length}; }
    const CParamRecord* FindParamRecord(std::size_t index, std::string_view key) const;

    std::vector<CBlockRecord> m_blocks;
    std::vector<CParamRecord> m_params;
    std::string m_text;
};

}  // namespace navarel
