#pragma once

#include "GRAPHICS/CJpg.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace navarel {

class CFile;
class CTimer;
class ISurface;

// The player of .mja motion pictures: a 3-byte signature "MJA", a flags byte
// (bit 0: every frame carries a mask), the frame rate as a little-endian
// 32-bit count, then frame records to the end of the file: a 32-bit length
// and a complete JPEG image, and with masks a 32-bit length and a grey JPEG
// of the same size. Update decodes the frame due at the timer's time into
// the target surface: a 24-bit image, or a 32-bit one whose alpha is the
// mask. A frame rate of 0 shows the first frame as a still picture.
class CMja {
public:
    static constexpr std::uint8_t kFlagMasks = 1;
    // More frames than ten hours at 30 frames per second mark a broken file.
    static constexpr std::size_t kMaxFrames = 1080000;

    struct CFrame {
        std::uint32_t offset = 0;
        std::uint32_t jpegLength = 0;
        std::uint32_t maskLength = 0;
    };

    explicit CMja(const CTimer& timer) : m_timer(&timer) { }
    CMja(const CMja&) = delete;
    CMja& operator=(const CMja&) = delete;
    virtual ~CMja() = default;

    std::uint32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    bool HasMasks() const { return (m_flags & kFlagMasks) != 0; }
    const std::vector<CFrame>& GetFrames() const { return m_frames; }
    // False once a play without loop has reached its last frame, and for a
    // still picture.
    bool IsPlaying() const { return m_millisecondsPerFrame > 0; }

    // Reads the frame table and shows the first frame. True on failure: no
    // signature, a header shorter than 8 bytes, no frame, or a record whose
    // lengths reach past the end of the file. The file stays shared with the
    // player, which reads the frames from it as they are due.
    [[nodiscard]] virtual bool Open(ISurface* target, std::shared_ptr<CFile> file, bool loop);
    // Shows the frame due now; the first call after Open starts the clock.
    // Without loop the last frame stays once it is reached. True when the
    // target got a different frame; a frame already shown is not decoded
    // again.
    virtual bool Update();
    // Decodes frame index into the target. True on failure (an index outside
    // the table, a read or decode failure); the target then keeps what it
    // showed, unless the decoder had started on it.
    bool ShowFrame(int index);

private:
    // Reads the frame records from the current position to the end of the
    // file. True on failure.
    bool ReadFrameTable();
    // Reads and decodes one frame into the target. True on failure.
    bool DecodeFrame(const CFrame& frame);

    const CTimer* m_timer;
    CJpg m_jpeg;
    ISurface* m_target = nullptr;
    std::shared_ptr<CFile> m_file;
    std::uint8_t m_flags = 0;
    std::uint32_t m_framesPerSecond = 0;
    std::vector<CFrame> m_frames;
    bool m_loop = false;
    bool m_started = false;
    std::uint32_t m_start = 0;
    float m_millisecondsPerFrame = 0;
    // The frame the target holds, -1 when none is known.
    int m_shownIndex = -1;
    std::unique_ptr<std::uint8_t[]> m_jpegBuffer;
    std::unique_ptr<std::uint8_t[]> m_maskBuffer;
};

}  // namespace navarel
