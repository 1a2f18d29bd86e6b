#pragma once

#include <cstddef>

namespace navarel::platform {

// Integer PCM as decoders deliver it: little-endian, 8-bit unsigned or
// 16-bit signed, interleaved.
struct CPcmFormat {
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    int m_channels = 0;
};

// Converts PCM of one format and rate into interleaved stereo 32-bit float
// at another rate. A continuous input gives a continuous output, whatever
// the sizes of the pieces it is given in.
class IAudioConverter {
public:
    virtual ~IAudioConverter() = default;

    // Appends input bytes (whole sample frames); true means failure.
    [[nodiscard]] virtual bool Put(const void* bytes, std::size_t count) = 0;
    // Marks the end of the input, so the frames still held back for the
    // resampling filter become available.
    virtual void Flush() = 0;
    // Output frames ready to be taken.
    virtual int GetAvailableFrames() const = 0;
    // Takes up to count frames; answers the number taken.
    virtual int Get(float* frames, int count) = 0;
    // Drops all input and output, as new.
    virtual void Clear() = 0;
};

}  // namespace navarel::platform
