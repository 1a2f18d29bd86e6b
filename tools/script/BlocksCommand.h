#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace navarel::tools {

// navarel-script blocks [--game=DIR] [--charset=sjis|utf8] FILE
//
// Loads FILE as the engine loads a scenario (through the game file system of
// DIR, with its "tag.ini") and prints one line per block: its line number, a
// tab, its type digit, a tab and its comma form, bytes unchanged. Returns 0
// on success, 1 with a message when the file cannot be opened, 2 with a
// message for a malformed command line. The arguments are those after
// "blocks".
int RunBlocksCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error);

}  // namespace navarel::tools
