#pragma once

#include <string>
#include <vector>

namespace navarel::tools {

// The names of every tag the engine registers, in ascending byte order, read
// from the tag table of an engine made without a window (headless, nothing
// drawn, nothing played), so the tools know exactly the tags of this build.
std::vector<std::string> ListEngineTags();

}  // namespace navarel::tools
