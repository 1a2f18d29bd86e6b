/*
 * Reads PCM samples from a RIFF WAVE file as they are asked for. ReadHeader walks the chunks to
 * fmt and data, checks the format fields against each other, and records where the samples start
 * and how many bytes there are. Read takes bytes straight from the file up to the end of the data
 * chunk; there it may switch to a loop continuation file and go on in it. Rewind seeks back to the
 * first sample.
 */
#include "SOUND/CWave.h"

#include "FILE/CFile.h"
#include "SOUND/IntroLoop.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace navarel {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The size of the fmt fields every PCM file has, and of the extensible form
// that carries the sub-format.
constexpr std::uint32_t kPlainFormatSize = 16;
constexpr std::uint32_t kExtensibleFormatSize = 40;

// Little-endian: the bytes 0x44 then 0xAC give 0xAC44, which is 44100.
std::uint16_t ReadLe16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t ReadLe32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// True when fewer than count bytes come back, in keeping with true meaning failure.
[[nodiscard]] bool ReadExactly(CFile& file, void* buffer, std::size_t count)
{
    return file.Read(buffer, count) != count;
}

// Walks the chunks from the current position until one named id; answers its
// length, with the file positioned after its header. True when the file ends
// first. Other chunks are skipped by their stated length, without a pad byte.
[[nodiscard]] bool FindChunk(CFile& file, const char* id, std::uint32_t& length)
{
    for (;;) {
        std::array<std::uint8_t, 8> header {};
        if (ReadExactly(file, header.data(), header.size())) {
            return true;
        }
        length = ReadLe32(header.data() + 4);
        if (std::memcmp(header.data(), id, 4) == 0) {
            return false;
        }
        // A failed seek, or a length that runs past the end of the file, ends the search.
        if (file.Seek(length, SeekOrigin::Current) != 0 || file.Tell() > file.Size()) {
            return true;
        }
    }
}

}  // namespace

bool CWave::ReadHeader(CFile& file)
{
    std::array<std::uint8_t, 12> riff {};
    if (ReadExactly(file, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return true;
    }
    std::uint32_t formatLength = 0;
    // A fmt chunk shorter than 16 bytes cannot hold the fields read below.
    if (FindChunk(file, "fmt ", formatLength) || formatLength < kPlainFormatSize) {
        return true;
    }
    const std::int64_t formatStart = file.Tell();
    std::array<std::uint8_t, kExtensibleFormatSize> format {};
    // At most 40 bytes are read. A shorter chunk leaves the rest of the array zero, so an
    // extensible tag without its sub-format stays as it is and fails the PCM check.
    const std::size_t formatBytes = std::min<std::uint32_t>(formatLength, kExtensibleFormatSize);
    if (ReadExactly(file, format.data(), formatBytes)) {
        return true;
    }
    std::uint16_t formatTag = ReadLe16(format.data());
    if (formatTag == kFormatExtensible && formatLength >= kExtensibleFormatSize) {
        // The extensible form names its real format in the first two bytes
        // of the sub-format identifier.
        formatTag = ReadLe16(format.data() + 24);
    }
    m_channels = ReadLe16(format.data() + 2);
    m_sampleRate = static_cast<std::int32_t>(ReadLe32(format.data() + 4));
    const std::uint32_t bytesPerSecond = ReadLe32(format.data() + 8);
    const std::uint16_t blockAlign = ReadLe16(format.data() + 12);
    m_bitsPerSample = ReadLe16(format.data() + 14);
    // Stereo 16-bit at 44100 Hz must state 176400 bytes per second and a block align of 4;
    // anything else is rejected.
    const std::uint64_t bytesPerSample = m_bitsPerSample / 8;
    if (formatTag != kFormatPcm || (m_channels != 1 && m_channels != 2) || m_sampleRate <= 0 ||
        bytesPerSecond != m_channels * static_cast<std::uint64_t>(m_sampleRate) * bytesPerSample ||
        blockAlign != m_channels * bytesPerSample) {
        return true;
    }
    std::uint32_t dataLength = 0;
    // Seeks past the whole fmt chunk, including any bytes beyond the 40 read, before looking for
    // the data chunk.
    if (file.Seek(formatStart + formatLength, SeekOrigin::Begin) != 0 || FindChunk(file, "data", dataLength)) {
        return true;
    }
    m_dataStart = file.Tell();
    // The data must lie inside the file: a length that claims more is a
    // damaged or cut-off file.
    const std::int64_t size = file.Size();
    if (dataLength > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) || m_dataStart < 0 ||
        size < m_dataStart || static_cast<std::uint64_t>(size - m_dataStart) < dataLength) {
        return true;
    }
    m_dataSize = static_cast<std::int32_t>(dataLength);
    return false;
}

bool CWave::Load(std::shared_ptr<CFile> file)
{
    // Reset first, so a failed Load leaves nothing loaded and Read answers 0.
    m_loaded = false;
    m_file.reset();
    m_position = 0;
    if (file == nullptr || ReadHeader(*file)) {
        return true;
    }
    m_file = std::move(file);
    m_loaded = true;
    return false;
}

std::int32_t CWave::Read(void* buffer, std::int32_t bytes)
{
    if (!m_loaded || bytes <= 0) {
        return 0;
    }
    // Never asks for more than the data chunk holds, so chunks after it are not read as samples.
    const std::int32_t wanted = std::min(m_dataSize - m_position, bytes);
    const auto got = static_cast<std::int32_t>(m_file->Read(buffer, static_cast<std::size_t>(wanted)));
    m_position += got;
    // The file is switched only when the data is used up and the request is not yet filled.
    if (m_position < m_dataSize || got == bytes) {
        return got;
    }
    std::shared_ptr<CFile> next = OpenLoopContinuation(*m_file);
    // A failed Load leaves this object unloaded, so later reads answer 0.
    if (next == nullptr || Load(std::move(next))) {
        return got;
    }
    // Fills the rest of the request from the continuation's data.
    return got + Read(static_cast<std::uint8_t*>(buffer) + got, bytes - got);
}

void CWave::Rewind()
{
    // The position is reset only when the seek succeeds.
    if (m_loaded && m_file->Seek(m_dataStart, SeekOrigin::Begin) == 0) {
        m_position = 0;
    }
}

void CWaveLoader::GetExtensions(std::vector<std::string>& extensions) const
{
    extensions = {"wav", "WAV"};
}

bool CWaveLoader::Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file)
{
    auto wave = std::make_unique<CWave>();
    if (wave->Load(std::move(file))) {
        out.reset();
        return true;
    }
    out = std::move(wave);
    return false;
}

}  // namespace navarel
