/*
 * Keeps a memory copy of a locked target's pixels, with its size, row length and the change count
 * it was taken at. Shows tells whether that copy still fits, and Restore puts it back.
 */
#include "GRAPHICS/CFrontPicture.h"

#include "GRAPHICS/ISurface.h"

#include <cstring>

namespace navarel {

bool CFrontPicture::Shows(std::uint64_t changes, const ISurface& target) const
{
    // The row length check also rejects a target whose pixel depth changed while its size stayed
    // the same.
    return m_held && m_changes == changes && m_width == target.GetWidth() && m_height == target.GetHeight() &&
        m_rowBytes == target.GetWidth() * target.GetBytesPerPixel();
}

void CFrontPicture::Take(ISurface& target, std::uint64_t changes)
{
    // Cleared first, so a target without row memory leaves nothing held and Shows refuses it.
    m_held = false;
    if (target.GetRow(0) == nullptr) {
        return;
    }
    m_width = target.GetWidth();
    m_height = target.GetHeight();
    m_rowBytes = m_width * target.GetBytesPerPixel();
    // For example, 640 by 480 at 4 bytes per pixel gives rows of 2560 bytes, 1,228,800 bytes in
    // all.
    m_pixels.resize(static_cast<std::size_t>(m_rowBytes) * static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(m_pixels.data() + static_cast<std::size_t>(y) * m_rowBytes, target.GetRow(y), m_rowBytes);
    }
    m_changes = changes;
    m_held = true;
}

void CFrontPicture::Restore(ISurface& target) const
{
    // Copies m_height rows of m_rowBytes each, so it relies on Shows having matched this target's
    // size.
    for (int y = 0; y < m_height; ++y) {
        std::memcpy(target.GetRow(y), m_pixels.data() + static_cast<std::size_t>(y) * m_rowBytes, m_rowBytes);
    }
}

}  // namespace navarel
