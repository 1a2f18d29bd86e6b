#pragma once

#include "GRAPHICS/ISurface.h"

namespace navarel {

// Keeps a surface locked for the life of the object.
class CSurfaceLock {
public:
    explicit CSurfaceLock(ISurface& surface) : m_surface(surface) { m_surface.Lock(); }
    CSurfaceLock(const CSurfaceLock&) = delete;
    CSurfaceLock& operator=(const CSurfaceLock&) = delete;
    ~CSurfaceLock() { m_surface.Unlock(); }

private:
    ISurface& m_surface;
};

}  // namespace navarel
