#pragma once

#include <string>

namespace navarel {

// What the engine asks of the window that shows it. The main window
// implements it; tests and tools give a window of their own. Texts are
// UTF-8: the engine converts from the game's charset before it calls.
class IEngineHost {
public:
    virtual ~IEngineHost() = default;

    // Sets the window's title.
    virtual void SetCaption(const std::string& title) = 0;
    // Shows a modal message box with an OK button and returns when it is
    // closed; a window-less run writes it to standard error instead.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
};

}  // namespace navarel
