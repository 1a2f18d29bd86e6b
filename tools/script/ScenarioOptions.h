#pragma once

#include "FILE/Charset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navarel::tools {

// The options of the commands that read scenarios the way the engine does:
// --game=DIR (the game folder, the current folder by default) and
// --charset=sjis|utf8 (by default what the game's system.ini says, read by
// EnterGameFolder). Other arguments are operands.
struct CScenarioOptions {
    std::string gameFolder = ".";
    std::optional<Charset> charset;
    std::vector<std::string_view> operands;
};

// True when an option is not understood, with the reason in message.
bool ParseScenarioOptions(
    const std::vector<std::string_view>& arguments, CScenarioOptions& options, std::string& message);

// Makes the game folder current and chooses its default archive as the
// engine installed there would, so names resolve to its loose files and
// archives; without --charset, the charset becomes the one the game's
// system.ini selects (Shift_JIS without one). True on failure, with the
// reason in message.
bool EnterGameFolder(CScenarioOptions& options, std::string& message);

}  // namespace navarel::tools
