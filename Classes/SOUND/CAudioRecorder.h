#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace navarel {

namespace platform {
class CVirtualAudioDevice;
}

// Writes what a virtual audio device renders into a 16-bit stereo WAVE file
// at the device's rate. The caller advances the time; the same calls give
// the same file every time.
class CAudioRecorder {
public:
    explicit CAudioRecorder(platform::CVirtualAudioDevice& device);
    CAudioRecorder(const CAudioRecorder&) = delete;
    CAudioRecorder& operator=(const CAudioRecorder&) = delete;
    ~CAudioRecorder();

    // Creates the file (and its folders); true means failure, with the
    // reason in error.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);
    std::uint64_t GetFramesWritten() const { return m_frames; }

    // Renders count frames and appends them; true when writing failed, and
    // then the file is closed.
    [[nodiscard]] bool Advance(int count);
    // Writes the final sizes into the header and closes the file; true when
    // writing failed.
    [[nodiscard]] bool Close();

private:
    [[nodiscard]] bool WriteHeader();

    platform::CVirtualAudioDevice& m_device;
    std::FILE* m_file = nullptr;
    std::uint64_t m_frames = 0;
    std::vector<float> m_rendered;
    std::vector<std::uint8_t> m_encoded;
};

}  // namespace navarel
