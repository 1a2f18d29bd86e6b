#pragma once

#include <cstdint>
#include <vector>

namespace navarel::platform {

// Converts interleaved stereo float frames from one rate to another by
// cubic (Catmull-Rom) interpolation between the four nearest input frames.
// Output frame n lies at input position n * inRate / outRate, computed in
// integers, so the result does not depend on how the input is split up and
// never drifts. The input is taken to be silent before its first frame.
class CCubicResampler {
public:
    CCubicResampler(int inputRate, int outputRate);

    // Output frames ready to be taken.
    int GetAvailableFrames() const;

    void Put(const float* frames, int count);
    // Ends the input: the last output frames become available, up to
    // ceil(input frames * outRate / inRate) frames in all.
    void Flush();
    // Takes up to count frames; answers the number taken.
    int Get(float* frames, int count);
    // As new.
    void Clear();

private:
    // One past the last input frame index that is stored.
    std::int64_t GetStoredEnd() const;

    std::int64_t m_inputRate = 0;
    std::int64_t m_outputRate = 0;
    // Stored input frames, the first at index m_first (-1 is the silent
    // frame before the input).
    std::vector<float> m_input;
    std::int64_t m_first = -1;
    std::int64_t m_received = 0;
    std::int64_t m_next = 0;
    bool m_flushed = false;
};

}  // namespace navarel::platform
