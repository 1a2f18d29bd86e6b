#pragma once

#include "ENGINE/CDebugChannel.h"
#include "ENGINE/TagHandler.h"

namespace navarel {

class CNavarel;
class CTagTable;

// The debugging tags: "debug" switches the log, "debugprint" writes to it and
// "debugreload" loads the scripts again while the game runs.
class CDebugTags {
public:
    explicit CDebugTags(CNavarel& engine) : m_engine(engine) { }

    void RegisterTags(CTagTable& table);
    CDebugChannel& GetChannel() { return m_channel; }

private:
    bool TagDebug(const CScriptBlock& block, Restoring restoring);
    bool TagDebugPrint(const CScriptBlock& block, Restoring restoring);
    bool TagDebugReload(const CScriptBlock& block, Restoring restoring);

    CNavarel& m_engine;
    CDebugChannel m_channel;
};

}  // namespace navarel
