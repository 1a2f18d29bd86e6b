#pragma once

#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <memory>

namespace navarel {

class CGpuRenderer;
class IPointerInput;

// The accelerated back end's surfaces: memory pixels with a texture.
class CGpuSurfaceFactory : public ISurfaceFactory {
public:
    explicit CGpuSurfaceFactory(std::shared_ptr<CGpuRenderer> renderer) : m_renderer(std::move(renderer)) { }
    std::shared_ptr<ISurface> Create() override;

private:
    std::shared_ptr<CGpuRenderer> m_renderer;
};

// The accelerated back end's image layers, hit-testing against the input.
class CGpuLayerFactory : public ILayerFactory {
public:
    CGpuLayerFactory(std::shared_ptr<CGpuRenderer> renderer, IPointerInput* input)
        : m_renderer(std::move(renderer)), m_input(input)
    {
    }
    std::shared_ptr<ILayer> Create() override;

private:
    std::shared_ptr<CGpuRenderer> m_renderer;
    IPointerInput* m_input = nullptr;
};

}  // namespace navarel
