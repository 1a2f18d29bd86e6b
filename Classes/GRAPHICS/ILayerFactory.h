#pragma once

#include "DISPLAY/ILayer.h"

#include <memory>

namespace navarel {

// Creates image layers of one back end.
class ILayerFactory {
public:
    virtual ~ILayerFactory() = default;
    virtual std::shared_ptr<ILayer> Create() = 0;
};

}  // namespace navarel
