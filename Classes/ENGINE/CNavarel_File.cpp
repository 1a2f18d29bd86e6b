/*
 * Runs the file tag: its command parameter chooses copying one game file to another, deleting one,
 * or clearing the file caches, and an unknown command does nothing.
 */
#include "ENGINE/CNavarel.h"

#include "ENGINE/Parameters.h"
#include "FILE/FileCommands.h"

namespace navarel {

bool CNavarel::TagFile(CScriptBlock& block, Restoring)
{
    const std::string& command = GetTextParam(block, "command");
    if (command == "copy") {
        switch (CopyGameFile(GetTextParam(block, "src"), GetTextParam(block, "dst"))) {
        case FileCopyResult::Copied: break;
        // A missing source and a write failure each log their own error with the script's file and
        // line; both write failures share one message.
        case FileCopyResult::SourceMissing:
            Log(LogError, "%s(%d): ファイルが見つかりません。", m_caret.m_file.c_str(), block.GetLine());
            break;
        case FileCopyResult::DestinationUnwritable:
        case FileCopyResult::WriteFailed:
            Log(LogError, "%s(%d): 書き込み先ファイルが作成できません。", m_caret.m_file.c_str(), block.GetLine());
            break;
        }
    } else if (command == "delete") {
        DeleteGameFile(GetTextParam(block, "target"));
    } else if (command == "clear_cache") {
        ClearFileCaches();
    }
    return false;
}

}  // namespace navarel
