#pragma once

// Virtual-key codes, the numbers scenarios use to name keys and buttons. The
// input state keeps one entry per code, 0 to 255.
namespace navarel::platform::vk {

inline constexpr int Count = 256;

inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;
inline constexpr int ExtraButton1 = 5;
inline constexpr int ExtraButton2 = 6;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Alt = 18;
inline constexpr int Pause = 19;
inline constexpr int CapsLock = 20;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int PrintScreen = 44;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
// Digits 0 to 9 are 48 to 57, letters A to Z are 65 to 90.
inline constexpr int Digit0 = 48;
inline constexpr int LetterA = 65;
inline constexpr int LeftSystem = 91;
inline constexpr int RightSystem = 92;
inline constexpr int Menu = 93;
// Keypad digits 0 to 9 are 96 to 105.
inline constexpr int Keypad0 = 96;
inline constexpr int KeypadMultiply = 106;
inline constexpr int KeypadAdd = 107;
inline constexpr int KeypadSubtract = 109;
inline constexpr int KeypadDecimal = 110;
inline constexpr int KeypadDivide = 111;
// F1 to F24 are 112 to 135.
inline constexpr int F1 = 112;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F10 = 121;
// Not keys: one notch of the mouse wheel, marked by the window and consumed
// by the query that sees it.
inline constexpr int WheelUp = 136;
inline constexpr int WheelDown = 137;
inline constexpr int NumLock = 144;
inline constexpr int ScrollLock = 145;
// The sided modifiers; Shift, Control and Alt are down when either side is.
inline constexpr int LeftShift = 160;
inline constexpr int RightShift = 161;
inline constexpr int LeftControl = 162;
inline constexpr int RightControl = 163;
inline constexpr int LeftAlt = 164;
inline constexpr int RightAlt = 165;
// The punctuation keys, named by what they carry on a US keyboard.
inline constexpr int Semicolon = 186;
inline constexpr int Equals = 187;
inline constexpr int Comma = 188;
inline constexpr int Minus = 189;
inline constexpr int Period = 190;
inline constexpr int Slash = 191;
inline constexpr int Grave = 192;
inline constexpr int LeftBracket = 219;
inline constexpr int Backslash = 220;
inline constexpr int RightBracket = 221;
inline constexpr int Apostrophe = 222;
inline constexpr int NonUsBackslash = 226;

// The key that key messages name for a sided modifier (Shift for Left Shift);
// every other key names itself.
constexpr int GenericKey(int key)
{
    switch (key) {
    case LeftShift:
    case RightShift: return Shift;
    case LeftControl:
    case RightControl: return Control;
    case LeftAlt:
    case RightAlt: return Alt;
    default: return key;
    }
}

}  // namespace navarel::platform::vk
