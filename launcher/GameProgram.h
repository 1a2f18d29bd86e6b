#pragma once

#include <string>

namespace companion {

// The game program in `folder`: "tovalune_e", else "tovalune_e.exe" for a
// game run through a compatibility layer. Empty when neither is there.
std::string FindGameProgram(const std::string& folder);

// Starts `program` directly, without a shell and without arguments, in the
// current folder and with the launcher's environment, then waits until it
// ends. True when it could not be started, with the reason in `error`.
[[nodiscard]] bool RunGameProgram(const std::string& program, std::string& error);

}  // namespace companion
