#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace navarel {

// A one-line text box over the game screen in which the player types a line
// of text.
class ITextField {
public:
    using ChangeHandler = std::function<void(const std::string& text)>;
    using EnterHandler = std::function<void()>;

    virtual ~ITextField() = default;

    // Places the field at a rectangle of window pixels and shows it; a text
    // that is not empty replaces the field's text, an empty one keeps it.
    // True on failure.
    [[nodiscard]] virtual bool Show(
        std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, const std::string& text) = 0;
    virtual std::int32_t GetLeft() const = 0;
    virtual std::int32_t GetTop() const = 0;
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // The text typed, in the game's charset.
    virtual std::string GetText() const = 0;
    // Called with the text as it was before each character the player
    // types, Enter included.
    virtual void SetOnChange(ChangeHandler handler) = 0;
    // Called when the player presses Enter.
    virtual void SetOnEnter(EnterHandler handler) = 0;
};

}  // namespace navarel
