#include "ENGINE/CNavarel.h"

#include "ENGINE/CModeTags.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/CTransitionTags.h"
#include "ENGINE/Parameters.h"
#include "SAVE/CSaveData.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <vector>

namespace navarel {

namespace {

// Calls nest at most this deep: no game comes near it, only a chain of calls
// that never returns, such as a macro that calls itself.
constexpr std::size_t MaximumCallDepth = 4096;

// Splits the comma form of a block into its fields: a backslash makes the
// next character literal, and multi-byte characters are stepped whole so a
// trail byte never reads as a comma or a backslash. Empty data has no
// fields.
std::vector<std::string> SplitCommaForm(std::string_view data, Charset charset)
{
    std::vector<std::string> fields;
    if (data.empty())
        return fields;
    fields.emplace_back();
    std::size_t position = 0;
    while (position < data.size()) {
        const char byte = data[position];
        if (byte == ',') {
            fields.emplace_back();
            ++position;
            continue;
        }
        if (byte == '\\') {
            ++position;
            if (position == data.size())
                break;
        }
        const std::size_t length = CharacterLength(charset, data.data() + position, data.size() - position);
        fields.back().append(data.substr(position, length));
        position += length;
    }
    return fields;
}

}  // namespace

bool CNavarel::Jump(std::string_view file, std::string_view label)
{
    std::string name(file.empty() ? std::string_view(m_caret.m_file) : file);
    if (LoadScript(name))
        return true;
    const CLoadedScript* script = FindScript(name);
    std::int32_t index = 0;
    if (!label.empty()) {
        const auto found = script->m_labels.find(label);
        if (found == script->m_labels.end())
            return true;
        index = found->second;
    }
    m_caret = CCaret(std::move(name), index);
    RemoveGlyph();
    return false;
}

bool CNavarel::Call(std::string_view file, std::string_view label)
{
    m_callStack.push_back(m_caret);
    if (Jump(file, label)) {
        m_callStack.pop_back();
        return true;
    }
    m_modeTags->OnCall();
    m_variables->PushScope();
    return false;
}

bool CNavarel::Return()
{
    if (m_callStack.empty())
        return true;
    m_caret = std::move(m_callStack.back());
    m_callStack.pop_back();
    m_modeTags->OnReturn();
    m_variables->PopScope();
    return false;
}

bool CNavarel::EndRunawayCalls(const CScriptBlock& block)
{
    if (m_callStack.size() < MaximumCallDepth)
        return false;
    LogAt(LogError, block,
        "[%s] calls nested %zu deep without returning: they end, and the script goes on after the first",
        block.GetName().c_str(), m_callStack.size());
    m_caret = std::move(m_callStack.front());
    m_callStack.clear();
    while (m_variables->GetScopeCount() > 0)
        m_variables->PopScope();
    return true;
}

bool CNavarel::TagJump(const CScriptBlock& block, Restoring)
{
    // Without a file the label is looked for in the current one, which a
    // failure then names.
    const std::string& given = GetTextParam(block, "file");
    const std::string file = given.empty() ? m_caret.m_file : given;
    const std::string& label = GetTextParam(block, "label");
    const bool call = block.GetName() == "call";
    if (call && EndRunawayCalls(block))
        return false;
    const bool failed = call ? Call(file, label) : Jump(file, label);
    if (failed) {
        Log(LogError, "%s(%d): [%s file=\"%s\" label=\"%s\"] 指定された場所は見つかりません。", m_caret.m_file.c_str(),
            block.GetLine(), block.GetName().c_str(), file.c_str(), label.c_str());
    }
    return false;
}

bool CNavarel::TagReturn(const CScriptBlock&, Restoring)
{
    if (Return()) {
        SetWaitState(WaitState::Ended);
        return true;
    }
    // A call made during a wait comes back into that wait.
    return m_caret.m_state != WaitState::Running;
}

bool CNavarel::TagExit(const CScriptBlock&, Restoring)
{
    SetWaitState(WaitState::Ended);
    return false;
}

bool CNavarel::TagStop(const CScriptBlock&, Restoring)
{
    m_textTags->ShowPendingText(IsSkipping() ? CTextTags::Speed::Skip : CTextTags::Speed::Own);
    SetWaitState(WaitState::Stopped);
    // Automode's out event may call: the call comes back into the stop.
    m_modeTags->OnStop();
    return true;
}

bool CNavarel::TagClickWait(const CScriptBlock&, Restoring)
{
    m_textTags->ShowPendingText(IsSkipping() ? CTextTags::Speed::Skip : CTextTags::Speed::Own);
    SetWaitState(WaitState::ClickWait);
    return true;
}

bool CNavarel::TagWait(const CScriptBlock& block, Restoring)
{
    const std::int32_t input = GetIntParam(block, "input", 0);
    if (input == 2 && IsSkipping())
        return false;

    if (const std::string* effect = block.FindParam("se")) {
        m_caret.m_waitSound = true;
        m_soundTags->AwaitEffect(*effect);
    } else {
        switch (GetIntParam(block, "scenario", 0)) {
        case 0: {
            const std::uint32_t deadline = m_frameTime + static_cast<std::uint32_t>(GetIntParam(block, "time", 0));
            // 0 means no deadline; a wait ending exactly at time 0 ends a
            // millisecond later instead of never.
            m_caret.m_deadline = deadline == 0 ? 1 : deadline;
            m_textTags->ShowPendingText(IsSkipping() ? CTextTags::Speed::Skip : CTextTags::Speed::Own);
            break;
        }
        case 1:
            m_caret.m_waitText = true;
            // The text is waited for, so it shows as it would, also while
            // skipping.
            m_textTags->ShowPendingText(CTextTags::Speed::Own);
            break;
        case 2: m_caret.m_waitDisplay = true; break;
        default: break;
        }
    }

    if (input == 1) {
        m_caret.m_glyphSuppressed = true;
        SetWaitState(WaitState::ClickWait);
    } else {
        SetWaitState(WaitState::TimedWait);
    }
    return true;
}

bool CNavarel::TagIf(const CScriptBlock& block, Restoring restoring)
{
    // A false "elseif" met by the scan is evaluated like an "if" and the
    // scan goes on from there; the loop keeps a long chain of them off the
    // stack.
    std::int32_t estimate = GetIntParam(block, "estimate", 0);
    while (estimate == 0) {
        RefreshCurrentScript();
        if (!m_currentScript)
            return false;
        const CParsedScenario& blocks = m_currentScript->m_blocks;
        const auto end = static_cast<std::int32_t>(blocks.size());
        std::int32_t depth = 0;
        std::int32_t index = std::max(m_caret.m_index, 0);
        for (; index < end; ++index) {
            const std::string_view name = blocks.GetName(static_cast<std::size_t>(index));
            if (name == "if") {
                ++depth;
            } else if (name == "/if") {
                if (depth == 0) {
                    m_caret.m_index = index + 1;
                    return false;
                }
                --depth;
            } else if (depth == 0 && name == "else") {
                m_caret.m_index = index + 1;
                return false;
            } else if (depth == 0 && name == "elseif") {
                break;
            }
        }
        if (index >= end) {
            m_caret.m_index = end;
            return false;
        }
        CScriptBlock condition = blocks.GetBlock(static_cast<std::size_t>(index));
        condition.SetName("if");
        m_caret.m_index = index + 1;
        PrepareBlock(condition, restoring);
        estimate = GetIntParam(condition, "estimate", 0);
    }
    return false;
}

bool CNavarel::TagElse(const CScriptBlock&, Restoring)
{
    SkipForward("if", "/if");
    return false;
}

bool CNavarel::TagEndIf(const CScriptBlock&, Restoring)
{
    return false;
}

bool CNavarel::TagLoop(const CScriptBlock& block, Restoring)
{
    if (GetIntParam(block, "estimate", 0) == 0)
        SkipForward("loop", "/loop");
    return false;
}

bool CNavarel::TagEndLoop(const CScriptBlock&, Restoring)
{
    RefreshCurrentScript();
    if (!m_currentScript)
        return false;
    const CParsedScenario& blocks = m_currentScript->m_blocks;
    std::int32_t depth = 0;
    for (std::int32_t index = std::min(m_caret.m_index, static_cast<std::int32_t>(blocks.size())) - 2; index >= 0;
         --index) {
        const std::string_view name = blocks.GetName(static_cast<std::size_t>(index));
        if (name == "/loop") {
            ++depth;
        } else if (name == "loop") {
            if (depth == 0) {
                m_caret.m_index = index;
                return false;
            }
            --depth;
        }
    }
    // Without a matching "loop" the position falls off the start, which
    // ends the file.
    m_caret.m_index = static_cast<std::int32_t>(blocks.size());
    return false;
}

void CNavarel::SkipForward(std::string_view open, std::string_view close)
{
    RefreshCurrentScript();
    if (!m_currentScript)
        return;
    const CParsedScenario& blocks = m_currentScript->m_blocks;
    const auto end = static_cast<std::int32_t>(blocks.size());
    std::int32_t depth = 0;
    for (std::int32_t index = std::max(m_caret.m_index, 0); index < end; ++index) {
        const std::string_view name = blocks.GetName(static_cast<std::size_t>(index));
        if (name == open) {
            ++depth;
        } else if (name == close) {
            if (depth == 0) {
                m_caret.m_index = index + 1;
                return;
            }
            --depth;
        }
    }
    m_caret.m_index = end;
}

bool CNavarel::TagMacroAdd(const CScriptBlock& block, Restoring)
{
    const std::string& file = GetTextParam(block, "file");
    // An empty name would make the current file's labels act as macros.
    if (!file.empty() && std::find(m_macroFiles.begin(), m_macroFiles.end(), file) == m_macroFiles.end())
        m_macroFiles.push_back(file);
    return false;
}

bool CNavarel::TagMacroDel(const CScriptBlock& block, Restoring)
{
    const auto found = std::find(m_macroFiles.begin(), m_macroFiles.end(), GetTextParam(block, "file"));
    if (found != m_macroFiles.end())
        m_macroFiles.erase(found);
    return false;
}

bool CNavarel::TagTag(const CScriptBlock& block, Restoring restoring)
{
    std::vector<std::string> fields = SplitCommaForm(GetTextParam(block, "data"), m_charset);
    CScriptBlock described(CScriptBlock::Type::Tag, block.GetLine(), {});
    std::size_t firstParameter = 1;
    bool valid = !fields.empty();
    if (valid && (fields[0].starts_with('*') || fields[0].starts_with('\\'))) {
        valid = fields.size() % 2 == 0;
        if (valid) {
            described.SetType(fields[0].starts_with('*') ? CScriptBlock::Type::Label : CScriptBlock::Type::Text);
            described.SetName(std::move(fields[1]));
            firstParameter = 2;
        }
    } else if (valid) {
        valid = fields.size() % 2 == 1;
        described.SetName(std::move(fields[0]));
    }
    if (!valid) {
        Log(LogError, "%s(%d): パラメータが不正です。", m_caret.m_file.c_str(), block.GetLine());
        return false;
    }
    for (std::size_t field = firstParameter; field + 1 < fields.size(); field += 2)
        described.SetParam(std::move(fields[field]), std::move(fields[field + 1]));
    return ExecuteBlock(described, restoring);
}

bool CNavarel::TagReset(const CScriptBlock&, Restoring)
{
    m_saveData->SaveGlobal(CSaveData::Write::Always);
    // A boot script that cannot be read ends the scenario at the next step,
    // as it would have at start-up.
    (void)Boot();
    // The boot script starts once the previous screen has faded out.
    m_transitionTags->StartResetTransition();
    return true;
}

}  // namespace navarel
