#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// The parsed command line: options by name ("s" for "/s"), positional
// arguments by their decimal index ("0", "1", ...).
using CArgumentMap = std::map<std::string, std::string, std::less<>>;

// Parses the command-line text that follows the program name. Options start
// with "/" or "-" and take the next token as their value unless another
// option follows; values may be quoted with double or single quotes.
CArgumentMap ParseCommandLine(std::string_view text);

// Joins program arguments into one command-line text that ParseCommandLine
// splits back into the same arguments: an empty argument, one with a space,
// or one that starts with a quote is enclosed in quotes of the kind it does
// not contain.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace navarel
