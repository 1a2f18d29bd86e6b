#include "ENGINE/CNavarel.h"

#include "APPLICATION/CGameWindow.h"
#include "ENGINE/CDebugTags.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/IPlatform.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace navarel {

std::string CNavarel::ToUtf8(std::string_view text) const
{
    return ConvertToUtf8(m_charset, text);
}

std::string CNavarel::FromUtf8(std::string_view text) const
{
    return ConvertFromUtf8(m_charset, text);
}

void CNavarel::Log(int level, const char* format, ...)
{
    if (m_debugMode == 0 || level > m_debugLevel)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    LogArguments(level, {}, format, arguments);
    va_end(arguments);
}

void CNavarel::LogAt(int level, const CScriptBlock& block, const char* format, ...)
{
    if (m_debugMode == 0 || level > m_debugLevel)
        return;
    const std::string prefix = m_caret.m_file + "(" + std::to_string(block.GetLine()) + "): ";
    std::va_list arguments;
    va_start(arguments, format);
    LogArguments(level, prefix, format, arguments);
    va_end(arguments);
}

void CNavarel::LogArguments(int level, std::string_view prefix, const char* format, std::va_list arguments)
{
    // The line is built in the game's charset, the charset of the file
    // names, tags and values it quotes; the prefix already is.
    const std::string gameFormat = FromUtf8(format);
    std::array<char, LogLineLimit> text {};
    const std::size_t prefixLength = std::min(prefix.size(), text.size() - 1);
    std::copy_n(prefix.data(), prefixLength, text.data());
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::vsnprintf(text.data() + prefixLength, text.size() - prefixLength, gameFormat.c_str(), arguments);
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    std::string line(m_callStack.size() * 2, ' ');
    line.append(text.data()).append("\n");
    WriteLogLine(level, std::move(line));
}

void CNavarel::WriteLogLine(int level, std::string line)
{
    switch (m_debugMode) {
    case 1: {
        const std::string text = ToUtf8(line);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        // Errors also reach standard error, where a run's caller looks for
        // what went wrong without reading the whole log.
        if (level == LogError)
            std::fwrite(text.data(), 1, text.size(), stderr);
        break;
    }
    case 2:
        // The debug channel sends the lines once a frame; without a
        // running tool they go nowhere.
        m_debugTags->GetChannel().Collect(line);
        break;
    default: break;
    }
}

std::string CNavarel::FormatTrace() const
{
    const auto lineOf = [this](const CCaret& caret) {
        const auto script = m_scripts.find(caret.m_file);
        if (script == m_scripts.end() || caret.m_index < 0 ||
            static_cast<std::size_t>(caret.m_index) >= script->second.m_blocks.size())
            return 0;
        return script->second.m_blocks.GetLine(static_cast<std::size_t>(caret.m_index));
    };
    std::string trace = m_caret.m_file + "(" + std::to_string(lineOf(m_caret)) + "): \n";
    for (const CCaret& caret : m_callStack)
        trace += caret.m_file + "(" + std::to_string(lineOf(caret)) + "): \n";
    return trace;
}

void CNavarel::ReloadScripts()
{
    m_scripts.clear();
    InvalidateCurrentScript();
    // A file that can no longer be read ends the scenario when stepping
    // reaches it, as a deleted file would.
    for (CCaret& caret : m_callStack)
        (void)LoadScript(caret.m_file);
    (void)LoadScript(m_caret.m_file);
    m_window.GetPlatform().ShowMessageBox(m_window.GetHandle(),
        "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\nスクリプトを編集した場合は、\n"
        "実行位置がずれることによって、\n異常な動作になることがあります。",
        "デバッグ", platform::MessageBoxIcon::None);
}

}  // namespace navarel
