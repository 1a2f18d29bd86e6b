/*
 * Encodes interleaved stereo float frames as 16-bit little-endian PCM in a WAVE file. Open creates
 * the file and writes a header for the frames counted so far, which is none. Write encodes each
 * call's frames and appends them, counting only frames that reached the file. Close seeks back and
 * rewrites the header with the final sizes. m_failed keeps any failure, so Close and later Writes
 * keep reporting it, and the destructor closes an open file.
 */
#include "SOUND/CAudioRecorder.h"

#include "FILE/CFile.h"
#include "NavarelAssert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace navarel {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr std::uint32_t kHeaderBytes = 44;
// The largest data chunk whose RIFF size still fits in 32 bits.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

void PutLe16(std::uint8_t* target, std::uint16_t value)
{
    target[0] = static_cast<std::uint8_t>(value);
    target[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* target, std::uint32_t value)
{
    PutLe16(target, static_cast<std::uint16_t>(value));
    PutLe16(target + 2, static_cast<std::uint16_t>(value >> 16));
}

// Full scale is 32768, so a 16-bit sample converted to float comes back as
// the same integer.
std::int16_t ToSample(float value)
{
    // Examples: 0.5 gives 16384 and -1.0 gives -32768, while 1.0 scales to 32768 and is clamped to
    // 32767.
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

CAudioRecorder::CAudioRecorder(int sampleRate) : m_sampleRate(sampleRate)
{
    NAVAREL_ASSERT(sampleRate > 0);
}

CAudioRecorder::~CAudioRecorder()
{
    static_cast<void>(Close());
}

bool CAudioRecorder::Open(const std::string& path, std::string& error)
{
    static_cast<void>(Close());
    m_frames = 0;
    m_failed = false;
    if (CreateFileWithDirectories(path, &m_file)) {
        error = "cannot create the audio file " + path;
        return true;
    }
    if (WriteHeader()) {
        error = "cannot write the audio file " + path;
        std::fclose(m_file);
        m_file = nullptr;
        return true;
    }
    return false;
}

bool CAudioRecorder::WriteHeader()
{
    // The cap keeps the 32-bit size fields from wrapping on very long recordings. For example,
    // 44100 frames give 176400 data bytes.
    const std::uint64_t dataBytes = std::min(m_frames * kBytesPerFrame, kMaxDataBytes);
    const auto rate = static_cast<std::uint32_t>(m_sampleRate);
    std::array<std::uint8_t, kHeaderBytes> header {};
    std::copy_n("RIFF", 4, header.begin());
    // The RIFF size counts everything after its own id and size fields, so 176400 data bytes are
    // stored as 176436.
    PutLe32(header.data() + 4, static_cast<std::uint32_t>(dataBytes + kHeaderBytes - 8));
    std::copy_n("WAVEfmt ", 8, header.begin() + 8);
    // The fmt chunk has 16 bytes: format 1 (PCM), two channels, the rate, the byte rate (44100
    // gives 176400), a block align of 4 and 16 bits per sample.
    PutLe32(header.data() + 16, 16);
    PutLe16(header.data() + 20, 1);
    PutLe16(header.data() + 22, kChannels);
    PutLe32(header.data() + 24, rate);
    PutLe32(header.data() + 28, rate * kBytesPerFrame);
    PutLe16(header.data() + 32, kBytesPerFrame);
    PutLe16(header.data() + 34, 16);
    std::copy_n("data", 4, header.begin() + 36);
    PutLe32(header.data() + 40, static_cast<std::uint32_t>(dataBytes));
    // Seeking to the start lets Close overwrite the provisional header that Open wrote, without
    // touching the samples after it.
    return std::fseek(m_file, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), m_file) != header.size();
}

bool CAudioRecorder::Write(const float* frames, int count)
{
    // Writing with no open file, either never opened or closed after an earlier failure, counts as
    // a failure and marks the recorder failed.
    if (m_file == nullptr || count < 0) {
        m_failed = true;
        return true;
    }
    const std::size_t samples = static_cast<std::size_t>(count) * kChannels;
    m_encoded.resize(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        // Each sample is stored as the bit pattern of its signed value, low byte first.
        PutLe16(m_encoded.data() + i * 2, static_cast<std::uint16_t>(ToSample(frames[i])));
    }
    if (std::fwrite(m_encoded.data(), 1, m_encoded.size(), m_file) != m_encoded.size()) {
        std::fclose(m_file);
        m_file = nullptr;
        m_failed = true;
        return true;
    }
    // Frames are counted only after a successful write, so the header describes exactly the bytes
    // in the file.
    m_frames += static_cast<std::uint64_t>(count);
    return false;
}

bool CAudioRecorder::Close()
{
    // A repeated Close has no file to finish and just reports the recorded state.
    if (m_file == nullptr) {
        return m_failed;
    }
    const bool headerFailed = WriteHeader();
    // The file is closed even when the header write failed, so the handle is always released.
    const bool closeFailed = std::fclose(m_file) != 0;
    m_file = nullptr;
    m_failed = m_failed || headerFailed || closeFailed;
    return m_failed;
}

}  // namespace navarel
