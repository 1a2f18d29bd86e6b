/*
 * Builds little-endian WAVE byte strings and sample vectors for audio tests. Wave16 assembles a
 * canonical 16-bit PCM file from Chunk, FormatBody and Pcm16, wrapped by Riff. Chunk can also
 * state a false length to make malformed files. RecordedSamples reads the samples back, but only
 * from the 44-byte layout that Wave16 writes.
 */
#include "support/WaveFiles.h"

namespace navarel::test {

namespace {

std::string Le16(std::uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value)
{
    // Low half first. For example, 0x00010002 becomes the bytes 02 00 01 00.
    return Le16(static_cast<std::uint16_t>(value)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::string Pcm16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (const std::int16_t sample : samples) {
        // The cast keeps the two's-complement bits, so -1 becomes FF FF.
        bytes += Le16(static_cast<std::uint16_t>(sample));
    }
    return bytes;
}

std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t bytesPerSecond,
    std::uint16_t blockAlign, std::uint16_t bits)
{
    // The fields follow the order of a WAVE fmt chunk: format tag, channels, sample rate, byte
    // rate, block align and bits per sample.
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(bytesPerSecond) + Le16(blockAlign) + Le16(bits);
}

std::string Chunk(const std::string& id, const std::string& body, std::int64_t statedLength)
{
    // A negative statedLength writes the body's real size. Any other value is written as given,
    // even when it does not match the body.
    const auto length = static_cast<std::uint32_t>(statedLength < 0 ? body.size() : statedLength);
    return id + Le32(length) + body;
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts "WAVE" and the chunks, which is the file size minus 8.
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Wave16(const std::vector<std::int16_t>& samples, int rate, int channels)
{
    const auto align = static_cast<std::uint16_t>(channels * 2);
    // Tag 1 is PCM. For stereo at 44100 Hz, align is 4 and the byte rate is 176400.
    return Riff(Chunk("fmt ", FormatBody(1, static_cast<std::uint16_t>(channels), rate, rate * align, align, 16)) +
        Chunk("data", Pcm16(samples)));
}

// Gives silence zeros followed by frames copies of value. For example, Step(2, 3, 5) gives 0, 0,
// 5, 5, 5.
std::vector<std::int16_t> Step(int silence, int frames, std::int16_t value)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(silence), 0);
    samples.resize(static_cast<std::size_t>(silence + frames), value);
    return samples;
}

std::vector<std::int16_t> Ramp(int frames, std::int16_t scale)
{
    std::vector<std::int16_t> samples;
    // Starts at 1, so the first sample is scale itself. For example, Ramp(3, 100) gives 100, 200,
    // 300.
    for (int i = 1; i <= frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(i * scale));
    }
    return samples;
}

std::vector<std::int16_t> RecordedSamples(const std::string& wave)
{
    constexpr std::size_t header = 44;
    // Offset 36 is where the data chunk id sits when the fmt chunk has a 16-byte body, as Wave16
    // writes it.
    if (wave.size() < header || wave.compare(0, 4, "RIFF") != 0 || wave.compare(36, 4, "data") != 0)
        return {};
    std::vector<std::int16_t> samples;
    // Reads to the end of the string whatever the data chunk states, and drops a trailing odd
    // byte.
    for (std::size_t at = header; at + 1 < wave.size(); at += 2) {
        samples.push_back(static_cast<std::int16_t>(
            static_cast<std::uint8_t>(wave[at]) | (static_cast<std::uint8_t>(wave[at + 1]) << 8)));
    }
    return samples;
}

}  // namespace navarel::test
