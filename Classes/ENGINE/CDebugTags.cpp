/*
 * Registers the three debug tags on the tag table. Each tag runs as a thin call into the engine,
 * which holds the debug mode, the debug level and the log.
 */
#include "ENGINE/CDebugTags.h"

#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"

namespace navarel {

void CDebugTags::RegisterTags(CTagTable& table)
{
    table.Register("debug", *this, &CDebugTags::TagDebug, {"mode", "level"});
    table.Register("debugprint", *this, &CDebugTags::TagDebugPrint, {"data", "level"});
    table.Register("debugreload", *this, &CDebugTags::TagDebugReload, {});
}

bool CDebugTags::TagDebug(const CScriptBlock& block, Restoring)
{
    // A missing "mode" or "level" falls back to the engine's current value, so "[debug level=3]"
    // changes only the level. Mode 2 also opens the debug channel.
    m_engine.SetDebug(
        GetIntParam(block, "mode", m_engine.GetDebugMode()), GetIntParam(block, "level", m_engine.GetDebugLevel()));
    if (m_engine.GetDebugMode() == 2)
        m_channel.Open();
    return false;
}

bool CDebugTags::TagDebugPrint(const CScriptBlock& block, Restoring)
{
    m_engine.LogAt(
        GetIntParam(block, "level", 0), block, "%s %s", block.GetName().c_str(), GetTextParam(block, "data").c_str());
    return false;
}

bool CDebugTags::TagDebugReload(const CScriptBlock&, Restoring)
{
    m_engine.ReloadScripts();
    return false;
}

}  // namespace navarel
