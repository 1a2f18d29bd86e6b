#pragma once

#include <string_view>

namespace companion {

// Shows an error in a message box with an OK button when a display is
// there; otherwise, or when the box cannot be shown, writes it to standard
// error as "caption: text".
void ShowErrorMessage(std::string_view caption, std::string_view text);

}  // namespace companion
