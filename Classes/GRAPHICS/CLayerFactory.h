#pragma once

#include "GRAPHICS/ILayerFactory.h"

#include <memory>

namespace navarel {

class IGraphicRenderer;
class IPointerInput;

// The software back end's layer factory: image layers that draw into the
// given renderer's current target and hit-test against the given input.
class CLayerFactory : public ILayerFactory {
public:
    CLayerFactory(std::shared_ptr<IGraphicRenderer> renderer, IPointerInput* input)
        : m_renderer(std::move(renderer)), m_input(input)
    {
    }

    std::shared_ptr<ILayer> Create() override;

private:
    std::shared_ptr<IGraphicRenderer> m_renderer;
    IPointerInput* m_input = nullptr;
};

}  // namespace navarel
