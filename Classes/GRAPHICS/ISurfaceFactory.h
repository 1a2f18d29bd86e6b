#pragma once

#include "GRAPHICS/ISurface.h"

#include <memory>

namespace navarel {

// Creates uninitialised surfaces of one back end.
class ISurfaceFactory {
public:
    virtual ~ISurfaceFactory() = default;
    virtual std::shared_ptr<ISurface> Create() = 0;
};

}  // namespace navarel
