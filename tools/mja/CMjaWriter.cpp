/*
 * Writes an .mja file from frames kept in the order AddFrame received them. Write checks them
 * first, then emits the 8-byte header and, per frame, a length-prefixed JPEG and, when masked, a
 * length-prefixed mask.
 */
#include "mja/CMjaWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace navarel {

namespace {

// Lowest byte first.
void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A 4-byte length, then the bytes; a block past 4 GiB is ruled out by Write's size check.
void AppendBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& block)
{
    AppendLittleEndian32(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

void CMjaWriter::AddFrame(std::vector<std::uint8_t> jpeg, std::vector<std::uint8_t> mask)
{
    m_frames.push_back({std::move(jpeg), std::move(mask)});
}

bool CMjaWriter::Write(std::vector<std::uint8_t>& out, std::string& error) const
{
    // Cleared first, so out is empty after every failure.
    out.clear();
    if (m_frames.empty()) {
        error = "no frames";
        return true;
    }
    // The first frame decides whether the file is masked; any frame whose mask presence differs
    // fails.
    const bool masked = !m_frames.front().mask.empty();
    const auto maskedDiffers = [masked](const CFrame& frame) { return frame.mask.empty() == masked; };
    if (std::any_of(m_frames.begin(), m_frames.end(), maskedDiffers)) {
        error = "either every frame has a mask or none has";
        return true;
    }
    // Frame offsets are 32-bit in the player, so the whole file must stay
    // below 4 GiB.
    std::uint64_t size = 8;
    for (const CFrame& frame : m_frames) {
        // One masked frame with a 1000-byte JPEG and a 200-byte mask gives 8 + 4 + 1000 + 4 + 200
        // = 1216 bytes.
        size += 4 + frame.jpeg.size() + (masked ? 4 + frame.mask.size() : 0);
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        error = "the frames make a file larger than 4 GiB";
        return true;
    }
    // The size is exact, so the writes below never reallocate.
    out.reserve(static_cast<std::size_t>(size));
    out.insert(out.end(), {'M', 'J', 'A', static_cast<std::uint8_t>(masked ? 1 : 0)});
    AppendLittleEndian32(out, m_framesPerSecond);
    for (const CFrame& frame : m_frames) {
        AppendBlock(out, frame.jpeg);
        if (masked) {
            AppendBlock(out, frame.mask);
        }
    }
    return false;
}

}  // namespace navarel
