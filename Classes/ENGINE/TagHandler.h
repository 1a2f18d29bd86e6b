#pragma once

#include "SCRIPT/CScriptBlock.h"

#include <functional>

namespace navarel {

// Whether a block is executed again by the save loader, which replays
// recorded blocks; handlers then record nothing and the trace is off.
enum class Restoring { No, Yes };

// A tag handler receives the block with its parameters already evaluated
// (the engine's own copy when evaluation changed anything, the script's block
// otherwise) and answers whether stepping stops for this frame.
using TagHandler = std::function<bool(const CScriptBlock& block, Restoring restoring)>;

}  // namespace navarel
