/*
 * Shows the error in SDL's simple message box only when a display variable is set; when no display
 * is found or SDL returns non-zero, the text goes to standard error instead.
 */
#include "install/ErrorMessageBox.h"

#include <SDL_messagebox.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace companion {

namespace {

bool IsDisplayAvailable()
{
    // An empty value counts as unset, so a blank DISPLAY never tries a box.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value)
            return true;
    }
    return false;
}

}  // namespace

void ShowErrorMessage(std::string_view caption, std::string_view text)
{
    const std::string title(caption);
    const std::string message(text);
    // SDL shows a simple message box without being initialised.
    if (IsDisplayAvailable() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

}  // namespace companion
