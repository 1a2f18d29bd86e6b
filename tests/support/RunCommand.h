#pragma once

#include <string>

namespace navarel::test {

struct CommandResult {
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs a shell command line (arguments already quoted) and returns its exit
// status with what it wrote to standard output and standard error.
CommandResult RunCommand(const std::string& commandLine);

// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace navarel::test
