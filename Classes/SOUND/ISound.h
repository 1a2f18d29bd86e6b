#pragma once

#include <cstdint>
#include <memory>

namespace navarel {

class CFile;

// A decoder that delivers a sound's PCM bytes (little-endian, 8-bit unsigned
// or 16-bit signed, interleaved) from a game data file.
class ISound {
public:
    virtual ~ISound() = default;

    // Reads the header from the file's current position and keeps the file;
    // true means failure.
    [[nodiscard]] virtual bool Load(std::shared_ptr<CFile> file) = 0;
    // Copies up to bytes of PCM into buffer; answers the number copied, 0 at
    // the end.
    virtual std::int32_t Read(void* buffer, std::int32_t bytes) = 0;
    // Back to the first sample.
    virtual void Rewind() = 0;

    virtual std::int32_t GetSampleRate() const = 0;
    virtual std::int32_t GetBitsPerSample() const = 0;
    virtual std::int32_t GetChannels() const = 0;
    // Total PCM bytes.
    virtual std::int32_t GetDataSize() const = 0;
};

}  // namespace navarel
