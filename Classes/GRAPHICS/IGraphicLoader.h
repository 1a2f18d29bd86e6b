#pragma once

#include <string>
#include <vector>

namespace navarel {

class CFile;
class ISurface;

// An image decoder.
class IGraphicLoader {
public:
    virtual ~IGraphicLoader() = default;
    // Replaces the list with the extensions (without the dot) this loader
    // handles, in preference order.
    virtual void GetExtensions(std::vector<std::string>& extensions) const = 0;
    // Decodes the open file from its current position into the surface,
    // initialising it to the image's size and format. True means failure;
    // the read position is then wherever decoding stopped.
    [[nodiscard]] virtual bool Load(ISurface* surface, CFile& file) = 0;
};

}  // namespace navarel
