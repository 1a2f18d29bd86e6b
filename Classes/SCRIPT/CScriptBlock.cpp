/*
 * Turns a block into text and moves it through an archive. ToReport builds a log line with the
 * parameter values quoted, ToCommaForm builds a comma-separated line with commas escaped, and
 * Serialize and Deserialize write and read the block field by field under fixed numeric keys.
 */
#include "SCRIPT/CScriptBlock.h"

namespace navarel {

namespace {

// Serialize and Deserialize use the same keys, so a value stored under one key is read back into
// the same field.
enum : std::uint32_t { KeyType = 1, KeyLine = 2, KeyName = 3, KeyParams = 4 };

// Appends text with every comma written as "\\,". The scan steps whole
// characters so a byte inside a multi-byte character is never taken for a
// comma.
void AppendEscapingCommas(std::string& out, std::string_view text, Charset charset)
{
    std::size_t position = 0;
    while (position < text.size()) {
        // CharacterLength gives the byte count of the character at position, so only a single-byte
        // comma is escaped.
        const std::size_t length = CharacterLength(charset, text.data() + position, text.size() - position);
        if (length == 1 && text[position] == ',')
            out += '\\';
        out.append(text, position, length);
        position += length;
    }
}

std::string_view CommaFormPrefix(CScriptBlock::Type type)
{
    switch (type) {
    case CScriptBlock::Type::Text: return "\\\\,";
    case CScriptBlock::Type::Label: return "*,";
    case CScriptBlock::Type::Message: return "`,";
    case CScriptBlock::Type::Tag: return "";
    }
    // A value outside the four enumerators gets no prefix, the same as a tag.
    return "";
}

bool IsKnownType(std::int32_t type)
{
    // The check relies on Text through Message being the contiguous codes 0 to 3.
    return type >= static_cast<std::int32_t>(CScriptBlock::Type::Text) &&
        type <= static_cast<std::int32_t>(CScriptBlock::Type::Message);
}

}  // namespace

const std::string* CScriptBlock::FindParam(std::string_view key) const
{
    const auto found = m_params.find(key);
    return found == m_params.end() ? nullptr : &found->second;
}

std::string CScriptBlock::ToReport(std::string_view fileName, std::string_view message) const
{
    std::string report;
    report.append(fileName).append("(").append(std::to_string(m_line)).append("): [").append(m_name);
    for (const auto& [key, value] : m_params)
        report.append(" ").append(key).append("=\"").append(value).append("\"");
    report.append("] ").append(message);
    return report;
}

std::string CScriptBlock::ToCommaForm(Charset charset) const
{
    // A tag "jump" with target "a,b" gives jump,target,a\,b, and a label "start" gives *,start.
    std::string form(CommaFormPrefix(m_type));
    AppendEscapingCommas(form, m_name, charset);
    for (const auto& [key, value] : m_params) {
        form.append(",").append(key).append(",");
        AppendEscapingCommas(form, value, charset);
    }
    return form;
}

bool CScriptBlock::operator==(const CScriptBlock& other) const
{
    return m_type == other.m_type && m_line == other.m_line && m_name == other.m_name && m_params == other.m_params;
}

void CScriptBlock::Serialize(CSerializer& archive) const
{
    archive.Write(KeyType, static_cast<std::int32_t>(m_type));
    archive.Write(KeyLine, m_line);
    archive.Write(KeyName, m_name);
    archive.Write(KeyParams, m_params);
}

void CScriptBlock::Deserialize(CSerializer& archive)
{
    // A type code this engine does not know would make the block
    // unexecutable; such a field is ignored like a missing one.
    std::int32_t type = static_cast<std::int32_t>(m_type);
    // The type is taken only when Read's result is false and the code read is one that IsKnownType
    // accepts; otherwise m_type keeps its value.
    if (!archive.Read(KeyType, type) && IsKnownType(type))
        m_type = static_cast<Type>(type);
    archive.Read(KeyLine, m_line);
    archive.Read(KeyName, m_name);
    archive.Read(KeyParams, m_params);
}

}  // namespace navarel
