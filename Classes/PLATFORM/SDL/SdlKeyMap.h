#pragma once

#include <cstdint>
#include <string_view>

// Turns SDL's keys and buttons into the virtual-key codes scenarios use.
// Keys are given as SDL_Keycode and SDL_Scancode values.
namespace navarel::platform::sdl {

// Letters, digits and punctuation go by the character the keyboard layout
// puts on the key, as the codes do on the system the games were written
// for; every other key, and a character of another script, by the key's
// position (a US keyboard's). 0 for a key without a code.
int VirtualKeyFromSdl(std::int32_t keycode, int scancode);

// 1 left, 2 right, 4 middle, 5 and 6 the extra buttons; 0 for others.
int VirtualKeyFromSdlButton(std::uint8_t button);

// The code of the key SDL calls by this name ("A", "Left Shift",
// "Keypad 5", ";"), for diagnostics and tests; 0 when unknown.
int VirtualKeyFromSdlKeyName(std::string_view name);

}  // namespace navarel::platform::sdl
