#pragma once

#include <cstdint>
#include <memory>

namespace navarel {

class ILayer;
class ILayerFactory;
class ISurfaceFactory;

// Colours of the drawn controls (0xAARRGGBB), in the look of the desktop's
// plain system boxes.
namespace widget_colour {
inline constexpr std::uint32_t Face = 0xFFF0F0F0u;
inline constexpr std::uint32_t Field = 0xFFFFFFFFu;
inline constexpr std::uint32_t Frame = 0xFF7A7A7Au;
inline constexpr std::uint32_t Text = 0xFF000000u;
inline constexpr std::uint32_t Title = 0xFF3C6EB4u;
inline constexpr std::uint32_t TitleText = 0xFFFFFFFFu;
inline constexpr std::uint32_t Selection = 0xFF99C9EFu;
inline constexpr std::uint32_t Focus = 0xFF0078D7u;
}  // namespace widget_colour

// A layer showing a width by height rectangle filled with one colour and
// framed by a one-pixel border of another; null when no surface of that
// size can be made.
std::shared_ptr<ILayer> MakeBoxLayer(
    ILayerFactory& layers, ISurfaceFactory& surfaces, int width, int height, std::uint32_t fill, std::uint32_t border);

}  // namespace navarel
