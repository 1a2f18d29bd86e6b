#pragma once

#include "GRAPHICS/ISurface.h"

#include <memory>

namespace navarel {

class CSurface;

// Creates uninitialised surfaces of one back end.
class ISurfaceFactory {
public:
    virtual ~ISurfaceFactory() = default;
    virtual std::shared_ptr<ISurface> Create() = 0;
    // A surface of this back end holding the pixels of an image decoded in
    // memory (on another thread), format and bytes unchanged; null when the
    // back end cannot make a surface of that size and format. The default
    // copies the rows into a new surface.
    virtual std::shared_ptr<ISurface> Adopt(std::unique_ptr<CSurface> pixels);
};

}  // namespace navarel
