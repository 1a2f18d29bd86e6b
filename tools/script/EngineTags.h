#pragma once

#include "ENGINE/CTagTable.h"

#include <map>
#include <string>

namespace navarel::tools {

// Every tag the engine registers with the parameters it reads.
using CEngineTags = std::map<std::string, CTagParameters, std::less<>>;

// The tags of an engine made without a window (headless, nothing drawn,
// nothing played), read from its tag table, so the tools know exactly the
// tags of this build.
CEngineTags ListEngineTags();

}  // namespace navarel::tools
