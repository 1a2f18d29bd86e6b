#pragma once

// The shared part of the image loader fuzz targets: a file factory that
// serves the fuzz input under one name, and the load through the registry.
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "MemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace navarel::fuzz {

// Loads the bytes as the game file name through the loader registry with
// the PNG and JPEG loaders registered, and reads every decoded byte.
inline void FuzzImageLoad(const char* name, const std::uint8_t* data, std::size_t size)
{
    CGraphicLoaders loaders(std::make_shared<CMemoryFileFactory>(name, data, size));
    loaders.AddLoader(std::make_unique<CPng>());
    loaders.AddLoader(std::make_unique<CJpg>());
    CSurface surface;
    if (!loaders.LoadFile(&surface, name)) {
        // Touch every decoded byte so that a short buffer shows up.
        std::uint32_t sum = 0;
        const int rowBytes = surface.GetWidth() * surface.GetBytesPerPixel();
        for (int y = 0; y < surface.GetHeight(); ++y) {
            const std::uint8_t* row = surface.GetRow(y);
            for (int i = 0; i < rowBytes; ++i) {
                sum += row[i];
            }
        }
        static_cast<void>(sum);
    }
}

}  // namespace navarel::fuzz
