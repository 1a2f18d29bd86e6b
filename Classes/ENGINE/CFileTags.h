#pragma once

#include "ENGINE/TagHandler.h"

namespace navarel {

class CNavarel;
class CTagTable;

// The "file" tag: copying and deleting files of the game folder and
// clearing the file caches.
class CFileTags {
public:
    explicit CFileTags(CNavarel& engine) : m_engine(engine) { }

    void RegisterTags(CTagTable& table);

private:
    bool TagFile(const CScriptBlock& block, Restoring restoring);

    CNavarel& m_engine;
};

}  // namespace navarel
