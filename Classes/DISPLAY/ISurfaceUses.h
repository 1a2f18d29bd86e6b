#pragma once

namespace navarel {

class ISurface;

// Where a layer node gives back the uses of the surfaces it was handed: the
// surface cache, which counts how many layers show each decoded file.
class ISurfaceUses {
public:
    virtual ~ISurfaceUses() = default;

    // Ends one use; unknown surfaces are ignored.
    virtual void Release(ISurface* surface) = 0;
};

}  // namespace navarel
