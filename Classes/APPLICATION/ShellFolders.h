#pragma once

#include <string>

namespace navarel {

// The folder of a shell special-folder number, as games name it in
// SAVEPATH_CSIDL: 0 and 16 the desktop, 5 the documents folder, 26, 28 and
// 35 the application data folder. Every other number, and a folder the
// system cannot tell, gives the empty string.
std::string GetSpecialFolderPath(int csidl);

// Games may ask for the old consumer system line; this engine never runs there.
constexpr bool IsWin9x()
{
    return false;
}

}  // namespace navarel
