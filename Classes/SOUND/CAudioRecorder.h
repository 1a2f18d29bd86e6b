#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace navarel {

// Writes rendered output (interleaved stereo float frames) into a 16-bit
// stereo WAVE file at the output's rate; the same frames give the same file
// every time.
class CAudioRecorder {
public:
    explicit CAudioRecorder(int sampleRate);
    CAudioRecorder(const CAudioRecorder&) = delete;
    CAudioRecorder& operator=(const CAudioRecorder&) = delete;
    ~CAudioRecorder();

    // Creates the file (and its folders); true means failure, with the
    // reason in error.
    [[nodiscard]] bool Open(const std::string& path, std::string& error);
    std::uint64_t GetFramesWritten() const { return m_frames; }

    // Appends count frames; true when writing failed (now or before), and
    // then the file is closed and later frames are dropped.
    [[nodiscard]] bool Write(const float* frames, int count);
    // Writes the final sizes into the header and closes the file; true when
    // any writing failed.
    [[nodiscard]] bool Close();

private:
    [[nodiscard]] bool WriteHeader();

    int m_sampleRate = 0;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    std::uint64_t m_frames = 0;
    std::vector<std::uint8_t> m_encoded;
};

}  // namespace navarel
