#pragma once

#include <cstdint>

// Window style bits as games and the start-up configuration give them. The
// platform reads from them whether a window has a frame and whether the user
// may resize it.
namespace navarel::platform::style {

inline constexpr std::uint32_t Popup = 0x80000000;
inline constexpr std::uint32_t ClipChildren = 0x02000000;
inline constexpr std::uint32_t Caption = 0x00C00000;
inline constexpr std::uint32_t SystemMenu = 0x00080000;
inline constexpr std::uint32_t ThickFrame = 0x00040000;
inline constexpr std::uint32_t MinimiseBox = 0x00020000;
inline constexpr std::uint32_t MaximiseBox = 0x00010000;
// Caption, system menu and minimise box: a fixed-size framed window.
inline constexpr std::uint32_t FixedFrame = 0x00CA0000;
// FixedFrame with the sizing border and the maximise box.
inline constexpr std::uint32_t ResizableFrame = 0x00CF0000;

constexpr bool HasFrame(std::uint32_t bits)
{
    return (bits & Popup) == 0;
}

constexpr bool IsResizable(std::uint32_t bits)
{
    return HasFrame(bits) && (bits & ThickFrame) != 0;
}

}  // namespace navarel::platform::style
