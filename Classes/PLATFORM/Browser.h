#pragma once

#include <string_view>

namespace navarel::platform {

// Opens the URL with the user's preferred application (xdg-open), passing it
// as one argument and never through a shell; does not wait for it. True when
// the opener could not be started.
bool OpenInBrowser(std::string_view url);

}  // namespace navarel::platform
