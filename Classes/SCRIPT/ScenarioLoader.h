#pragma once

#include "FILE/Charset.h"
#include "SCRIPT/CParsedScenario.h"
#include "SCRIPT/CScriptBlock.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// Scenario and settings files larger than this are not read: no script is
// that large, and reading one would only exhaust memory.
inline constexpr std::size_t MaximumScenarioFileSize = std::size_t {256} << 20;

// Reads a whole game data file through the game file system (a loose file
// first, then the pack archives). True when it cannot be opened or read, or
// is larger than MaximumScenarioFileSize.
bool ReadGameFile(std::string_view name, std::string& bytes);

// Loads a scenario the way the engine does: reads it through the game file
// system and parses it with a fresh parser, which reads "tag.ini" anew, in
// the given charset. True when the file cannot be read or its blocks do not
// fit the compact storage; blocks is then left unchanged.
bool LoadScenario(std::string_view name, Charset charset, CParsedScenario& blocks);
// The same, with every block as a value of its own, for tools that walk
// the blocks once.
bool LoadScenario(std::string_view name, Charset charset, std::vector<CScriptBlock>& blocks);

}  // namespace navarel
