#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

namespace navarel::tools {

// navarel-script eval [--charset=sjis|utf8] [NAME=VALUE ...] EXPRESSION
//
// Sets each NAME to VALUE as a string in a fresh variable store, evaluates
// EXPRESSION with the apostrophe as the quote character, and prints the
// result's string form and a newline. Returns 0 on success, 1 with nothing
// printed when the evaluation fails, 2 with a message on error for a
// malformed command line. The arguments are those after "eval".
int RunEvalCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error);

}  // namespace navarel::tools
