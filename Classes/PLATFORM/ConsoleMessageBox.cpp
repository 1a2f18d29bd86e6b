/*
 * Prints the caption and text to standard error with %.*s, so the views need no terminating null.
 */
#include "PLATFORM/ConsoleMessageBox.h"

#include <cstdio>

namespace navarel::platform {

void WriteMessageBoxToConsole(std::string_view text, std::string_view caption)
{
    if (!caption.empty())
        std::fprintf(stderr, "%.*s: ", static_cast<int>(caption.size()), caption.data());
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace navarel::platform
