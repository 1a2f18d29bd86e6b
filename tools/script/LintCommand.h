#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace navarel::tools {

// navarel-script lint [--game=DIR] [--charset=sjis|utf8] [FILE ...]
//
// Checks the named scenarios, or every scenario of the game (the loose ".iet"
// files below DIR and those in its archives) when none is named, reading
// them as the engine does, and prints one "file(line): message" line in
// UTF-8 per mistake found. Returns 0 when nothing was found, 1 when
// something was (or a named file cannot be read), 2 with a message for a
// malformed command line. The arguments are those after "lint".
int RunLintCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error);

}  // namespace navarel::tools
