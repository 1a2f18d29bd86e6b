/*
 * Maps SDL keycodes, scancodes and mouse buttons to virtual-key codes. A key first goes by the
 * character its keycode stands for: letters, digits and the punctuation in KeysByCharacter. Only
 * when that gives 0 does its scancode index a position table, built once from single rows and
 * consecutive runs. Keys and buttons without a mapping yield 0.
 */
#include "PLATFORM/SDL/SdlKeyMap.h"

#include "PLATFORM/VirtualKeys.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <array>
#include <string>

namespace navarel::platform::sdl {

namespace {

// One scancode and its code; several scancodes may share a code, as the keypad Enter does with
// Return.
struct CKeyRow {
    SDL_Scancode m_scancode;
    int m_virtualKey;
};

// Keys whose code does not follow from a run of SDL's scancodes.
constexpr CKeyRow KeysByPosition[] = {
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Backspace},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_MINUS, vk::Minus},
    {SDL_SCANCODE_EQUALS, vk::Equals},
    {SDL_SCANCODE_LEFTBRACKET, vk::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::RightBracket},
    {SDL_SCANCODE_BACKSLASH, vk::Backslash},
    {SDL_SCANCODE_NONUSHASH, vk::Apostrophe},
    {SDL_SCANCODE_SEMICOLON, vk::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, vk::Apostrophe},
    {SDL_SCANCODE_GRAVE, vk::Grave},
    {SDL_SCANCODE_COMMA, vk::Comma},
    {SDL_SCANCODE_PERIOD, vk::Period},
    {SDL_SCANCODE_SLASH, vk::Slash},
    {SDL_SCANCODE_CAPSLOCK, vk::CapsLock},
    {SDL_SCANCODE_PRINTSCREEN, vk::PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, vk::ScrollLock},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_PAGEUP, vk::PageUp},
    {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_PAGEDOWN, vk::PageDown},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::KeypadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::KeypadMultiply},
    {SDL_SCANCODE_KP_MINUS, vk::KeypadSubtract},
    {SDL_SCANCODE_KP_PLUS, vk::KeypadAdd},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_KP_0, vk::Keypad0},
    {SDL_SCANCODE_KP_PERIOD, vk::KeypadDecimal},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::NonUsBackslash},
    {SDL_SCANCODE_APPLICATION, vk::Menu},
    {SDL_SCANCODE_LCTRL, vk::LeftControl},
    {SDL_SCANCODE_LSHIFT, vk::LeftShift},
    {SDL_SCANCODE_LALT, vk::LeftAlt},
    {SDL_SCANCODE_LGUI, vk::LeftSystem},
    {SDL_SCANCODE_RCTRL, vk::RightControl},
    {SDL_SCANCODE_RSHIFT, vk::RightShift},
    {SDL_SCANCODE_RALT, vk::RightAlt},
    {SDL_SCANCODE_RGUI, vk::RightSystem},
};

// Runs of scancodes that map to runs of codes.
struct CKeyRun {
    SDL_Scancode m_first;
    SDL_Scancode m_last;
    int m_firstVirtualKey;
};

// Each run gives m_first the code m_firstVirtualKey and each following scancode one more; digit 0
// is a run of its own because SDL places its scancode after 9, and F13 continues from F1 + 12.
constexpr CKeyRun KeyRunsByPosition[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, vk::LetterA},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, vk::Digit0 + 1},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, vk::Digit0},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, vk::F1},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, vk::F1 + 12},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, vk::Keypad0 + 1},
};

// The punctuation characters of a US keyboard and their codes.
constexpr struct {
    char m_character;
    int m_virtualKey;
} KeysByCharacter[] = {
    {';', vk::Semicolon},
    {'=', vk::Equals},
    {',', vk::Comma},
    {'-', vk::Minus},
    {'.', vk::Period},
    {'/', vk::Slash},
    {'`', vk::Grave},
    {'[', vk::LeftBracket},
    {'\\', vk::Backslash},
    {']', vk::RightBracket},
    {'\'', vk::Apostrophe},
};

// Scancodes not listed stay 0, each code is narrowed to one byte, and runs are written after rows,
// so a run wins for a scancode in both.
std::array<std::uint8_t, SDL_NUM_SCANCODES> BuildPositionTable()
{
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table {};
    for (const CKeyRow& row : KeysByPosition)
        table[row.m_scancode] = static_cast<std::uint8_t>(row.m_virtualKey);
    for (const CKeyRun& run : KeyRunsByPosition) {
        // E.g. in the A to Z run, SDL_SCANCODE_C gets vk::LetterA + 2.
        for (int scancode = run.m_first; scancode <= run.m_last; ++scancode)
            table[static_cast<std::size_t>(scancode)] =
                static_cast<std::uint8_t>(run.m_firstVirtualKey + scancode - run.m_first);
    }
    return table;
}

int VirtualKeyFromCharacter(SDL_Keycode key)
{
    // SDL's keycodes for letters and digits are their lowercase ASCII characters, so the offset
    // from 'a' or '0' gives the code; punctuation is searched one row at a time.
    if (key >= SDLK_a && key <= SDLK_z)
        return vk::LetterA + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return vk::Digit0 + (key - SDLK_0);
    for (const auto& row : KeysByCharacter) {
        if (key == row.m_character)
            return row.m_virtualKey;
    }
    return 0;
}

}  // namespace

int VirtualKeyFromSdl(std::int32_t keycode, int scancode)
{
    // Built on the first call and kept for the rest of the process.
    static const std::array<std::uint8_t, SDL_NUM_SCANCODES> byPosition = BuildPositionTable();
    if (const int virtualKey = VirtualKeyFromCharacter(keycode))
        return virtualKey;
    // Scancodes outside the table give 0 instead of reading past it.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return byPosition[static_cast<std::size_t>(scancode)];
}

int VirtualKeyFromSdlButton(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return vk::LeftButton;
    case SDL_BUTTON_RIGHT: return vk::RightButton;
    case SDL_BUTTON_MIDDLE: return vk::MiddleButton;
    case SDL_BUTTON_X1: return vk::ExtraButton1;
    case SDL_BUTTON_X2: return vk::ExtraButton2;
    default: return 0;
    }
}

int VirtualKeyFromSdlKeyName(std::string_view name)
{
    // Copied so SDL's name lookups get a null-terminated string; the name is looked up both as a
    // key and as a scancode, so the character rule still comes first.
    const std::string text(name);
    return VirtualKeyFromSdl(SDL_GetKeyFromName(text.c_str()), SDL_GetScancodeFromName(text.c_str()));
}

}  // namespace navarel::platform::sdl
