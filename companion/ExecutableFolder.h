#pragma once

#include <string>

namespace companion {

// The folder holding the running program, with symbolic links resolved and
// without a trailing slash ("/" for the root folder). Empty when the system
// cannot tell where the program lies.
std::string GetExecutableFolder();

}  // namespace companion
