#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace navarel::test {

// WAVE files written by tests: exact tones and ramps, and the pieces to
// build broken files from; and the samples of recorded ones.

// Little-endian 16-bit PCM bytes of the samples.
std::string Pcm16(const std::vector<std::int16_t>& samples);
// A fmt chunk body with the fields given.
std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t bytesPerSecond,
    std::uint16_t blockAlign, std::uint16_t bits);
// One chunk: id, length (the body's unless given) and body.
std::string Chunk(const std::string& id, const std::string& body, std::int64_t statedLength = -1);
// "RIFF", a length, "WAVE" and the chunks.
std::string Riff(const std::string& chunks);
// A plain 16-bit PCM WAVE file.
std::string Wave16(const std::vector<std::int16_t>& samples, int rate, int channels);

// A mono sound: silence frames of 0, then frames of the value.
std::vector<std::int16_t> Step(int silence, int frames, std::int16_t value);
// A mono ramp 1, 2, ..., frames times scale, so every frame is told apart.
std::vector<std::int16_t> Ramp(int frames, std::int16_t scale);

// The interleaved samples of a 16-bit WAVE file with the plain 44-byte
// header the audio recorder writes; empty when the file is not one.
std::vector<std::int16_t> RecordedSamples(const std::string& wave);

}  // namespace navarel::test
