/*
 * Carries one parsed script block to its handler. ExecuteBlock asks NeedsPreparation whether
 * running the block would change it. If so, it copies the block and PrepareBlock evaluates its "$"
 * parameters, writes the trace line and turns "print" into text. Either way, Dispatch then sends
 * the block to a registered tag handler, to a macro through CallMacro, or to the text printer.
 * NeedsPreparation and PrepareBlock test the same conditions and must be kept in step, or a block
 * that needs evaluation would run with its raw values.
 */
#include "ENGINE/CNavarel.h"

#include "ENGINE/CTextTags.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel {

bool CNavarel::ExecuteBlock(const CScriptBlock& block, Restoring restoring)
{
    // A block with an empty name is skipped and returns true without reaching any handler.
    if (block.GetName().empty())
        return true;
    // Most blocks run as the script holds them; only a block that execution
    // changes is copied first.
    if (NeedsPreparation(block, restoring)) {
        CScriptBlock prepared = block;
        PrepareBlock(prepared, restoring);
        return Dispatch(prepared, restoring);
    }
    return Dispatch(block, restoring);
}

bool CNavarel::NeedsPreparation(const CScriptBlock& block, Restoring restoring) const
{
    // Message blocks are traced from the error level and other blocks only at the trace level;
    // PrepareBlock makes the same choice.
    const int traceLevel = block.GetType() == CScriptBlock::Type::Message ? LogError : LogTrace;
    if (m_debugMode != 0 && restoring == Restoring::No && traceLevel <= m_debugLevel)
        return true;
    if (block.GetType() == CScriptBlock::Type::Tag && block.GetName() == "print")
        return true;
    // Only a value whose first character is "$" changes when evaluated, so only such a value needs
    // the copy.
    for (const auto& [key, value] : block.GetParams()) {
        if (value.starts_with('$'))
            return true;
    }
    return false;
}

bool CNavarel::Dispatch(const CScriptBlock& block, Restoring restoring)
{
    switch (block.GetType()) {
    case CScriptBlock::Type::Tag:
        if (const TagHandler* handler = m_tagTable.Find(block.GetName()))
            return (*handler)(block, restoring);
        // CallMacro returns true when no macro file takes the name, and only then is the tag
        // logged as unknown.
        if (CallMacro(block)) {
            Log(LogError, "%s(%d): [%s] 未知のタグ、または未定義のマクロです。", m_caret.m_file.c_str(),
                block.GetLine(), block.GetName().c_str());
        }
        return false;
    case CScriptBlock::Type::Text: return m_textTags->PrintText(block, restoring);
    case CScriptBlock::Type::Label:
    case CScriptBlock::Type::Message: return false;
    }
    return false;
}

void CNavarel::PrepareBlock(CScriptBlock& block, Restoring restoring)
{
    CScriptBlock::CParams& params = block.GetParams();
    const int traceLevel = block.GetType() == CScriptBlock::Type::Message ? LogError : LogTrace;
    if (m_debugMode != 0 && restoring == Restoring::No && traceLevel <= m_debugLevel) {
        // The trace shows each value as written and, for an expression, what
        // it evaluated to.
        std::string text;
        for (auto& [key, value] : params) {
            text.append(" ").append(key).append("=\"").append(value).append("\"");
            // For example, key a with value "$x", where x evaluates to 5, adds a="$x"(5) to the
            // trace line.
            if (!value.empty() && value.front() == '$') {
                EvaluateParameter(value);
                text.append("(").append(value).append(")");
            }
        }
        Log(traceLevel, "%s(%d): %s%s", m_caret.m_file.c_str(), block.GetLine(), block.GetName().c_str(), text.c_str());
    } else {
        for (auto& entry : params)
            EvaluateParameter(entry.second);
    }

    if (block.GetType() == CScriptBlock::Type::Tag && block.GetName() == "print") {
        const auto data = params.find("data");
        std::string text;
        if (data != params.end()) {
            // The data text becomes the block's name and the block becomes text, so Dispatch sends
            // it to PrintText. Without data the printed text is empty.
            text = std::move(data->second);
            params.erase(data);
        }
        block.SetType(CScriptBlock::Type::Text);
        block.SetName(std::move(text));
    }
}

void CNavarel::EvaluateParameter(std::string& value)
{
    // Each leading "$" is one round of evaluation: "$$name" evaluates name
    // and then evaluates the result as an expression once more.
    const std::size_t firstOther = value.find_first_not_of('$');
    // A value made only of "$" signs, such as "$$", is erased to the empty string and that empty
    // string is evaluated twice.
    const std::size_t rounds = firstOther == std::string::npos ? value.size() : firstOther;
    if (rounds == 0)
        return;
    value.erase(0, rounds);
    for (std::size_t round = 0; round < rounds; ++round)
        value = m_variables->EvaluateToString(value);
}

bool CNavarel::CallMacro(const CScriptBlock& block)
{
    for (const std::string& file : m_macroFiles) {
        // The runaway check runs before each try, so the search stops as soon as EndRunawayCalls
        // reports true, and returning false then keeps the tag from being logged as unknown.
        if (EndRunawayCalls(block))
            return false;
        // A true result from Call moves on to the next macro file in m_macroFiles.
        if (Call(file, block.GetName()))
            continue;
        CNavarelVariables* scope = m_variables->TopScope();
        for (const auto& [key, value] : block.GetParams())
            scope->SetString(key, value);
        return false;
    }
    return true;
}

}  // namespace navarel
