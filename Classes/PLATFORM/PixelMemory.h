#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace navarel::platform {

struct CPixelMemoryRelease {
    void operator()(std::uint8_t* pixels) const;
};

// The memory of an image's pixels.
using CPixelMemory = std::unique_ptr<std::uint8_t[], CPixelMemoryRelease>;

// Memory for bytes of pixels, uninitialised; null when there is not enough.
// Blocks of a megabyte or more start on a huge page boundary, are rounded
// up to whole huge pages and are marked for transparent huge pages: the
// first write of a freshly decoded screen-sized image then costs a couple of
// page faults instead of a thousand, which decides how soon the first scene
// shows. Where the system has no huge pages this is plain memory.
CPixelMemory AllocatePixelMemory(std::size_t bytes);

}  // namespace navarel::platform
