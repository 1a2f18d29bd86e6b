/*
 * Plays a frame animation from a file: an 8-byte header, then frames, each a length-prefixed JPEG
 * and, when HasMasks holds, a length-prefixed grey mask. Open resets all state, checks the header,
 * and ReadFrameTable walks the file once, recording each frame's offset and lengths without
 * reading any image data. Buffers sized to the largest frame are then allocated, and frame 0 is
 * shown. Update turns the timer's elapsed milliseconds into a frame index and decodes only when
 * that index changes. DecodeFrame reads one frame into the shared buffers and has CJpg decode it
 * into the target. Failing calls return true.
 */
#include "GRAPHICS/CMja.h"

#include "APPLICATION/CTimer.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navarel {

namespace {

constexpr std::uint8_t kSignature[3] = {'M', 'J', 'A'};

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes)
{
    // Little-endian: bytes 10 00 00 00 give 16.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

enum class BlockRead { EndOfFile, Broken, Read };

// Reads a length field and skips the block it announces, checked against
// what is left of the file before anything is skipped or allocated.
BlockRead SkipBlock(CFile& file, std::int64_t size, std::int64_t& position, std::uint32_t& length)
{
    std::uint8_t bytes[4] = {};
    const std::size_t got = file.Read(bytes, sizeof bytes);
    // No bytes at all is the table's clean end; a partial length field means a broken file.
    if (got == 0) {
        return BlockRead::EndOfFile;
    }
    if (got != sizeof bytes) {
        return BlockRead::Broken;
    }
    length = ReadLittleEndian32(bytes);
    position += 4;
    // Nothing larger than the largest decodable image is a frame.
    if (length > CSurface::kMaxByteSize || static_cast<std::int64_t>(length) > size - position) {
        return BlockRead::Broken;
    }
    position += length;
    // Only a seek result of 0 counts as a skipped block.
    return file.Seek(position, SeekOrigin::Begin) == 0 ? BlockRead::Read : BlockRead::Broken;
}

}  // namespace

bool CMja::Open(ISurface* target, std::shared_ptr<CFile> file, bool loop)
{
    m_target = target;
    m_file = std::move(file);
    m_loop = loop;
    m_flags = 0;
    m_framesPerSecond = 0;
    m_started = false;
    m_start = 0;
    m_millisecondsPerFrame = 0;
    m_shownIndex = -1;
    m_frames.clear();
    m_jpegBuffer.reset();
    m_maskBuffer.reset();
    // Every field is reset before these checks, so after a failed Open the frame time is 0 and
    // Update does nothing.
    if (m_target == nullptr || m_file == nullptr) {
        return true;
    }
    std::uint8_t header[8] = {};
    if (m_file->Read(header, sizeof header) != sizeof header ||
        !std::equal(std::begin(kSignature), std::end(kSignature), header)) {
        return true;
    }
    // The fourth header byte holds the flags; bytes 4 to 7 hold the frame rate.
    m_flags = header[3];
    m_framesPerSecond = ReadLittleEndian32(header + 4);
    if (ReadFrameTable() || m_frames.empty()) {
        m_frames.clear();
        return true;
    }
    std::uint32_t largestJpeg = 0;
    std::uint32_t largestMask = 0;
    for (const CFrame& frame : m_frames) {
        largestJpeg = std::max(largestJpeg, frame.jpegLength);
        largestMask = std::max(largestMask, frame.maskLength);
    }
    // The lengths were checked against the file's size, so the buffers are
    // never larger than the file.
    m_jpegBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(largestJpeg);
    if (HasMasks()) {
        m_maskBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(largestMask);
    }
    if (m_framesPerSecond > 0) {
        // For example, 25 frames per second gives 40 ms per frame. A rate of 0 leaves 0, so Update
        // never advances.
        m_millisecondsPerFrame = 1000.0f / static_cast<float>(m_framesPerSecond);
    }
    // A first frame that fails to decode does not fail Open; m_shownIndex then stays -1.
    static_cast<void>(ShowFrame(0));
    return false;
}

bool CMja::ReadFrameTable()
{
    const std::int64_t size = m_file->Size();
    std::int64_t position = m_file->Tell();
    if (size < 0 || position < 0) {
        return true;
    }
    for (;;) {
        CFrame frame;
        const std::int64_t recordStart = position;
        const BlockRead jpeg = SkipBlock(*m_file, size, position, frame.jpegLength);
        if (jpeg == BlockRead::EndOfFile) {
            return false;
        }
        if (jpeg == BlockRead::Broken ||
            (HasMasks() && SkipBlock(*m_file, size, position, frame.maskLength) != BlockRead::Read)) {
            return true;
        }
        // Offsets are 32-bit: a frame must start within the first 4 GiB.
        if (recordStart + 4 > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()) ||
            m_frames.size() >= kMaxFrames) {
            return true;
        }
        // The stored offset points past the JPEG's length field, at the JPEG bytes themselves.
        frame.offset = static_cast<std::uint32_t>(recordStart + 4);
        m_frames.push_back(frame);
    }
}

bool CMja::Update()
{
    if (m_millisecondsPerFrame <= 0) {
        return false;
    }
    const std::uint32_t now = m_timer->GetMilliseconds();
    if (!m_started) {
        m_started = true;
        m_start = now;
    }
    // m_frames cannot be empty here, because an Open that fails on an empty table leaves the frame
    // time at 0.
    const std::size_t last = m_frames.size() - 1;
    // In double precision and compared before conversion: a huge frame rate
    // or a long pause gives positions far beyond any index.
    const double position = std::floor(static_cast<double>(now - m_start) / m_millisecondsPerFrame);
    std::size_t index = last;
    // Reaching the last frame restarts the clock when looping, or else stops updates by zeroing
    // the frame time. Either way, the last frame is shown this time.
    if (position >= static_cast<double>(last)) {
        if (m_loop) {
            m_start = now;
        } else {
            m_millisecondsPerFrame = 0;
        }
    } else {
        index = static_cast<std::size_t>(position);
    }
    // An unchanged index needs no decode; the -1 left by a failed decode makes the next call
    // retry.
    if (static_cast<int>(index) == m_shownIndex) {
        return false;
    }
    static_cast<void>(ShowFrame(static_cast<int>(index)));
    return true;
}

bool CMja::ShowFrame(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size()) {
        return true;
    }
    // A failed decode may have written part of the target.
    m_shownIndex = -1;
    if (DecodeFrame(m_frames[static_cast<std::size_t>(index)])) {
        return true;
    }
    m_shownIndex = index;
    return false;
}

bool CMja::DecodeFrame(const CFrame& frame)
{
    if (m_file->Seek(frame.offset, SeekOrigin::Begin) != 0 ||
        m_file->Read(m_jpegBuffer.get(), frame.jpegLength) != frame.jpegLength) {
        return true;
    }
    if (HasMasks()) {
        // The mask's 4-byte length field follows the JPEG, so the mask bytes start 4 bytes after
        // the JPEG ends.
        const std::int64_t maskOffset = std::int64_t {frame.offset} + frame.jpegLength + 4;
        if (m_file->Seek(maskOffset, SeekOrigin::Begin) != 0 ||
            m_file->Read(m_maskBuffer.get(), frame.maskLength) != frame.maskLength) {
            return true;
        }
        return m_jpeg.DecodeJpeg(m_target, m_jpegBuffer.get(), frame.jpegLength, m_maskBuffer.get(), frame.maskLength);
    }
    return m_jpeg.DecodeJpeg(m_target, m_jpegBuffer.get(), frame.jpegLength, nullptr, 0);
}

}  // namespace navarel
