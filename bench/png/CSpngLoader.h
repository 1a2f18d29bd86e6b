#pragma once

#include "GRAPHICS/IGraphicLoader.h"

namespace navarel {

// A PNG loader on libspng that gives the surfaces the engine's libpng loader
// (CPng) gives: grey as 8-bit surfaces, colour as blue, green, red, alpha
// pixels, alpha only where the image has it (a palette with a transparency
// chunk), the high byte of 16-bit samples, no gamma correction. It exists to
// weigh libspng against libpng, on speed and on identical pixels.
class CSpngLoader : public IGraphicLoader {
public:
    void GetExtensions(std::vector<std::string>& extensions) const override { extensions = {"png", "PNG"}; }
    bool Load(ISurface* surface, CFile& file) override;
};

}  // namespace navarel
