#include "PLATFORM/SDL/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <string>

namespace navarel::platform::sdl {
namespace {

TEST(SdlKeyMap, KeysMapToTheirVirtualKeyCodes)
{
    const struct {
        const char* m_sdlName;
        int m_virtualKey;
    } cases[] = {
        {"Backspace", 8},
        {"Tab", 9},
        {"Return", 13},
        {"Keypad Enter", 13},
        {"Pause", 19},
        {"CapsLock", 20},
        {"Escape", 27},
        {"Space", 32},
        {"PageUp", 33},
        {"PageDown", 34},
        {"End", 35},
        {"Home", 36},
        {"Left", 37},
        {"Up", 38},
        {"Right", 39},
        {"Down", 40},
        {"PrintScreen", 44},
        {"Insert", 45},
        {"Delete", 46},
        {"0", 48},
        {"1", 49},
        {"9", 57},
        {"A", 65},
        {"M", 77},
        {"Z", 90},
        {"Left GUI", 91},
        {"Right GUI", 92},
        {"Application", 93},
        {"Keypad 0", 96},
        {"Keypad 5", 101},
        {"Keypad 9", 105},
        {"Keypad *", 106},
        {"Keypad +", 107},
        {"Keypad -", 109},
        {"Keypad .", 110},
        {"Keypad /", 111},
        {"F1", 112},
        {"F10", 121},
        {"F12", 123},
        {"F13", 124},
        {"F24", 135},
        {"Numlock", 144},
        {"ScrollLock", 145},
        {"Left Shift", 160},
        {"Right Shift", 161},
        {"Left Ctrl", 162},
        {"Right Ctrl", 163},
        {"Left Alt", 164},
        {"Right Alt", 165},
        {";", 186},
        {"=", 187},
        {",", 188},
        {"-", 189},
        {".", 190},
        {"/", 191},
        {"`", 192},
        {"[", 219},
        {"\\", 220},
        {"]", 221},
        {"'", 222},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_sdlName);
        EXPECT_EQ(VirtualKeyFromSdlKeyName(test.m_sdlName), test.m_virtualKey);
    }
}

TEST(SdlKeyMap, KeysWithoutCodeAndUnknownNamesGiveZero)
{
    EXPECT_EQ(VirtualKeyFromSdlKeyName("Mute"), 0);
    EXPECT_EQ(VirtualKeyFromSdlKeyName("no such key"), 0);
    EXPECT_EQ(VirtualKeyFromSdl(0, -1), 0);
    EXPECT_EQ(VirtualKeyFromSdl(0, 100000), 0);
}

TEST(SdlKeyMap, LetterFollowsTheLayoutAndOtherScriptsFollowThePosition)
{
    // SDL scancode 4 is the key that carries A on a US keyboard.
    constexpr int scancodeOfUsA = 4;
    EXPECT_EQ(VirtualKeyFromSdl('a', scancodeOfUsA), 'A');
    // The same key gives Q on a French layout.
    EXPECT_EQ(VirtualKeyFromSdl('q', scancodeOfUsA), 'Q');
    // A Cyrillic letter on it has no code of its own: the position decides.
    EXPECT_EQ(VirtualKeyFromSdl(0x0444, scancodeOfUsA), 'A');
    // On a French layout the digit row types "&" unshifted: still digit 1.
    constexpr int scancodeOfUs1 = 30;
    EXPECT_EQ(VirtualKeyFromSdl('&', scancodeOfUs1), '1');
}

TEST(SdlKeyMap, MouseButtonsMapToButtonCodes)
{
    // SDL numbers the buttons left 1, middle 2, right 3, extra 4 and 5.
    const int expected[] = {0, 1, 4, 2, 5, 6, 0};
    for (int button = 0; button < 7; ++button) {
        SCOPED_TRACE(button);
        EXPECT_EQ(VirtualKeyFromSdlButton(static_cast<std::uint8_t>(button)), expected[button]);
    }
}

}  // namespace
}  // namespace navarel::platform::sdl
