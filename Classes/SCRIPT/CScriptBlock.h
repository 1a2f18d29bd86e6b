#pragma once

#include "FILE/CSerializer.h"
#include "FILE/Charset.h"
#include "SCRIPT/CScriptParams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navarel {

// One parsed unit of a scenario: a run of text, a label, a tag with its
// parameters, or a message the preprocessor left for the interpreter to
// print. Blocks are values; whoever executes one works on a copy.
class CScriptBlock : public ISerializable {
public:
    enum class Type : std::int32_t { Text = 0, Label = 1, Tag = 2, Message = 3 };
    // Parameters iterate in ascending key order; the report form, the comma
    // form and the save stream depend on that order.
    using CParams = CScriptParams;

    CScriptBlock() = default;
    CScriptBlock(Type type, std::int32_t line, std::string name, CParams params = {})
        : m_type(type), m_line(line), m_name(std::move(name)), m_params(std::move(params))
    {
    }

    Type GetType() const { return m_type; }
    // The line the parser stood on when the block was complete; 0 for
    // blocks the engine makes itself.
    std::int32_t GetLine() const { return m_line; }
    const std::string& GetName() const { return m_name; }
    const CParams& GetParams() const { return m_params; }
    // The parameter's value, or null when the block has no such parameter.
    const std::string* FindParam(std::string_view key) const;

    // "file(line): [name key="value" ...] message", the form in which
    // problems with a block are logged.
    std::string ToReport(std::string_view fileName, std::string_view message) const;
    // The block on one line with commas as separators: a type prefix ("\\\\,"
    // text, "*," label, "`," message, none for a tag), the name, then
    // ",key,value" per parameter. Commas inside the name and values are
    // escaped with a backslash; the charset keeps the scan on character
    // boundaries.
    std::string ToCommaForm(Charset charset) const;

    bool operator==(const CScriptBlock& other) const;

    void SetType(Type type) { m_type = type; }
    void SetLine(std::int32_t line) { m_line = line; }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetParam(std::string key, std::string value) { m_params.insert_or_assign(std::move(key), std::move(value)); }
    CParams& GetParams() { return m_params; }

    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;

private:
    Type m_type = Type::Tag;
    std::int32_t m_line = 0;
    std::string m_name;
    CParams m_params;
};

}  // namespace navarel
