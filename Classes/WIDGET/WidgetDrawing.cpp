/*
 * Builds a layer showing a filled, one-pixel-framed rectangle. It makes a 32-bit surface, fills
 * it, writes the border pixels straight into the locked rows, then hands the surface to a new
 * layer.
 */
#include "WIDGET/WidgetDrawing.h"

#include "DISPLAY/ILayer.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <cstring>

namespace navarel {

std::shared_ptr<ILayer> MakeBoxLayer(
    ILayerFactory& layers, ISurfaceFactory& surfaces, int width, int height, std::uint32_t fill, std::uint32_t border)
{
    std::shared_ptr<ISurface> surface = surfaces.Create();
    // A non-positive size or an Init reporting failure yields null.
    if (width <= 0 || height <= 0 || surface->Init(width, height, ISurface::PIXEL_BITS_32, 0))
        return nullptr;
    surface->Lock();
    surface->Fill(fill);
    const auto setPixel = [&surface](int x, int y, std::uint32_t value) {
        // Pixels are 4 bytes at x × 4 in row y; memcpy stores the colour in native byte order.
        std::memcpy(surface->GetRow(y) + static_cast<std::ptrdiff_t>(x) * 4, &value, sizeof value);
    };
    // Top and bottom rows; with a height of 1 both are the same row.
    for (int x = 0; x < width; ++x) {
        setPixel(x, 0, border);
        setPixel(x, height - 1, border);
    }
    // Left and right columns. Corners are written twice, and a width of 1 makes every pixel
    // border.
    for (int y = 0; y < height; ++y) {
        setPixel(0, y, border);
        setPixel(width - 1, y, border);
    }
    surface->Unlock();
    std::shared_ptr<ILayer> layer = layers.Create();
    layer->SetSurface(std::move(surface));
    return layer;
}

}  // namespace navarel
