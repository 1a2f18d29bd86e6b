/*
 * Copies an image decoded in memory into a new surface of this back end, row by row, keeping its
 * size and pixel format unchanged.
 */
#include "GRAPHICS/ISurfaceFactory.h"

#include "GRAPHICS/CSurface.h"

#include <cstring>

namespace navarel {

std::shared_ptr<ISurface> ISurfaceFactory::Adopt(std::unique_ptr<CSurface> pixels)
{
    std::shared_ptr<ISurface> surface = Create();
    if (surface == nullptr || surface->Init(pixels->GetWidth(), pixels->GetHeight(), pixels->GetPixelBits(), 0)) {
        return nullptr;
    }
    // Each row copies the decoded surface's pitch in bytes, padding included.
    const auto rowBytes = static_cast<std::size_t>(pixels->GetPitch());
    surface->Lock();
    for (int y = 0; y < pixels->GetHeight(); ++y) {
        std::memcpy(surface->GetRow(y), pixels->GetRow(y), rowBytes);
    }
    surface->Unlock();
    return surface;
}

}  // namespace navarel
