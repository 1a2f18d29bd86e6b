#pragma once

#include <string_view>

namespace navarel::platform {

// A message box's text as one line on standard error ("caption: text", or
// the text alone), for runs without a display.
void WriteMessageBoxToConsole(std::string_view text, std::string_view caption);

}  // namespace navarel::platform
