/*
 * Creates software image layers that share the factory's renderer and pointer input.
 */
#include "GRAPHICS/CLayerFactory.h"

#include "GRAPHICS/CLayer.h"

namespace navarel {

std::shared_ptr<ILayer> CLayerFactory::Create()
{
    return std::make_shared<CLayer>(m_renderer, m_input);
}

}  // namespace navarel
