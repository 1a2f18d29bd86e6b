/*
 * Runs the "file" tag's three commands through the game-folder file helpers. An unknown or missing
 * command does nothing.
 */
#include "ENGINE/CFileTags.h"

#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/FileCommands.h"

namespace navarel {

void CFileTags::RegisterTags(CTagTable& table)
{
    table.Register("file", *this, &CFileTags::TagFile, {"command", "src", "dst", "target"});
}

bool CFileTags::TagFile(const CScriptBlock& block, Restoring)
{
    const std::string& command = GetTextParam(block, "command");
    if (command == "copy") {
        // Only copy reports failure, at error level. A missing source gets one message, and an
        // unwritable destination or a failed write share another.
        switch (CopyGameFile(GetTextParam(block, "src"), GetTextParam(block, "dst"))) {
        case FileCopyResult::Copied: break;
        case FileCopyResult::SourceMissing:
            m_engine.LogAt(CNavarel::LogError, block, "ファイルが見つかりません。");
            break;
        case FileCopyResult::DestinationUnwritable:
        case FileCopyResult::WriteFailed:
            m_engine.LogAt(CNavarel::LogError, block, "書き込み先ファイルが作成できません。");
            break;
        }
    } else if (command == "delete") {
        // The outcome of the delete is not logged.
        DeleteGameFile(GetTextParam(block, "target"));
    } else if (command == "clear_cache") {
        ClearFileCaches();
    }
    return false;
}

}  // namespace navarel
