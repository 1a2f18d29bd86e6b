#include "ENGINE/CNavarel.h"

#include "APPLICATION/CGameWindow.h"
#include "ENGINE/Parameters.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/IPlatform.h"
#include "SAVE/CSaveData.h"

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
    LogArguments(level, format, arguments);
    va_end(arguments);
}

void CNavarel::LogArguments(int, const char* format, std::va_list arguments)
{
    // The line is built in the game's charset, the charset of the file
    // names, tags and values it quotes.
    const std::string gameFormat = FromUtf8(format);
    std::array<char, LogLineLimit> text {};
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::vsnprintf(text.data(), text.size(), gameFormat.c_str(), arguments);
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    std::string line(m_callStack.size() * 2, ' ');
    line.append(text.data()).append("\n");
    WriteLogLine(std::move(line));
}

void CNavarel::WriteLogLine(std::string line)
{
    switch (m_debugMode) {
    case 1: {
        const std::string text = ToUtf8(line);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        break;
    }
    default:
        // Debug mode 2 collects the lines for the debug channel, which
        // sends them once a frame; without the channel they go nowhere.
        break;
    }
}

void CNavarel::ReloadScripts()
{
    m_scripts.clear();
    InvalidateCurrentScript();
    for (CCaret& caret : m_callStack)
        LoadScript(caret.m_file);
    LoadScript(m_caret.m_file);
    m_window.GetPlatform().ShowMessageBox(m_window.GetHandle(),
        "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\nスクリプトを編集した場合は、\n"
        "実行位置がずれることによって、\n異常な動作になることがあります。",
        "デバッグ", platform::MessageBoxIcon::None);
}

bool CNavarel::TagDebug(CScriptBlock& block, Restoring)
{
    m_debugMode = GetIntParam(block, "mode", m_debugMode);
    m_debugLevel = GetIntParam(block, "level", m_debugLevel);
    // Debug mode 2 opens the debug channel here once it exists.
    return false;
}

bool CNavarel::TagDebugPrint(CScriptBlock& block, Restoring)
{
    Log(GetIntParam(block, "level", 0), "%s(%d): %s %s", m_caret.m_file.c_str(), block.GetLine(),
        block.GetName().c_str(), GetTextParam(block, "data").c_str());
    return false;
}

bool CNavarel::TagDebugReload(CScriptBlock&, Restoring)
{
    ReloadScripts();
    return false;
}

bool CNavarel::TagReset(CScriptBlock&, Restoring)
{
    m_saveData->SaveGlobal(CSaveData::Write::Always);
    Boot();
    // The fade from the previous screen, a transition in state 2, joins
    // here once transitions exist; the boot script starts next frame.
    return true;
}

bool CNavarel::TagLua(CScriptBlock&, Restoring)
{
    // Embedded Lua runs when its file is loaded, never when the tag is
    // reached.
    return false;
}

}  // namespace navarel
