#pragma once

#include <cstdint>
#include <vector>

namespace navarel {

class ISurface;

// A copy of the frame as it stands once the front state of the layer tree
// is drawn. A rule transition blends over the old picture everywhere, every
// frame, so the front must be on the target before each blend; while
// nothing in the scene changes, the copy puts it there for the price of one
// memory copy instead of drawing every front layer again.
class CFrontPicture {
public:
    // Whether the copy is the front as it was drawn at the scene change
    // count, on a target of this size.
    bool Shows(std::uint64_t changes, const ISurface& target) const;
    // Copies the locked target's pixels: the front drawn at the count.
    void Take(ISurface& target, std::uint64_t changes);
    // Copies the picture onto the locked target, which Shows accepted.
    void Restore(ISurface& target) const;
    // The copy no longer shows the front; its memory is kept for the next.
    void Forget() { m_held = false; }

private:
    std::vector<std::uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;
    std::uint64_t m_changes = 0;
    bool m_held = false;
};

}  // namespace navarel
