#pragma once

#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

namespace navarel {

// The software back end's surface factory: memory surfaces.
class CSurfaceFactory : public ISurfaceFactory {
public:
    std::shared_ptr<ISurface> Create() override { return std::make_shared<CSurface>(); }
    // A memory surface is what the software back end draws from already.
    std::shared_ptr<ISurface> Adopt(std::unique_ptr<CSurface> pixels) override { return std::move(pixels); }
};

}  // namespace navarel
