#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace navarel {

class CTextRenderer;

// Text input drawn into a message layer: the committed text, the input
// method's composition underlined after it, and a cursor.
class IIme {
public:
    using ChangeHandler = std::function<void(const std::string& text)>;
    using EnterHandler = std::function<void()>;

    virtual ~IIme() = default;

    // Starts input into the message layer, which the input never keeps
    // alive, with the initial text (game charset). The two numbers are
    // unused.
    virtual void Start(std::weak_ptr<CTextRenderer> renderer, std::int32_t, std::int32_t, const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    // Called with the text at every redraw.
    virtual void SetOnChange(ChangeHandler handler) = 0;
    // Called when the player presses Enter.
    virtual void SetOnEnter(EnterHandler handler) = 0;
};

}  // namespace navarel
