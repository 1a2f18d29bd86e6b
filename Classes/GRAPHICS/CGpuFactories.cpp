/*
 * Makes the accelerated back end's surfaces and layers, each sharing the factory's renderer;
 * layers also get the pointer input.
 */
#include "GRAPHICS/CGpuFactories.h"

#include "GRAPHICS/CGpuLayer.h"
#include "GRAPHICS/CGpuRenderer.h"
#include "GRAPHICS/CGpuSurface.h"

namespace navarel {

std::shared_ptr<ISurface> CGpuSurfaceFactory::Create()
{
    return std::make_shared<CGpuSurface>(m_renderer);
}

std::shared_ptr<ILayer> CGpuLayerFactory::Create()
{
    return std::make_shared<CGpuLayer>(m_renderer, m_input);
}

}  // namespace navarel
