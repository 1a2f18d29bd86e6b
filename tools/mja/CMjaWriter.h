#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navarel {

// Assembles an .mja file from encoded frames: the signature "MJA", the
// flags byte (bit 0 when the frames carry masks), the frame rate and one
// record per frame, every integer little-endian 32-bit. Writing .mja files
// is the tools' business; the engine only plays them (CMja).
class CMjaWriter {
public:
    explicit CMjaWriter(std::uint32_t framesPerSecond) : m_framesPerSecond(framesPerSecond) { }

    std::size_t GetFrameCount() const { return m_frames.size(); }
    // A frame: a colour JPEG and, for masked files, a grey JPEG of the same
    // size (empty for none).
    void AddFrame(std::vector<std::uint8_t> jpeg, std::vector<std::uint8_t> mask);
    // True on failure, with the reason: no frames, masks on some frames only,
    // or a file that would pass 4 GiB.
    [[nodiscard]] bool Write(std::vector<std::uint8_t>& out, std::string& error) const;

private:
    struct CFrame {
        std::vector<std::uint8_t> jpeg;
        std::vector<std::uint8_t> mask;
    };

    std::uint32_t m_framesPerSecond = 0;
    std::vector<CFrame> m_frames;
};

}  // namespace navarel
