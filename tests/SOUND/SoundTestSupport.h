#pragma once

#include "FILE/CPackFile.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/ISound.h"
#include "support/TemporaryGameFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel::test {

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

std::string ReadTestData(const std::string& name);

// A game folder, the standard loaders, a virtual output at rate and the two
// managers the engine keeps; time passes only in Run.
class CSoundRig {
public:
    explicit CSoundRig(int rate = 48000);
    ~CSoundRig();

    // Runs frames of output in steps of step frames, each step after one
    // Update of the output and the managers; answers the interleaved stereo.
    std::vector<float> Run(int frames, int step = 800);

    TemporaryGameFolder m_folder;
    std::unique_ptr<CSoundLoaders> m_loaders;
    platform::CVirtualAudioDevice* m_device = nullptr;
    std::unique_ptr<CSoundOutput> m_output;
    std::unique_ptr<CSoundManager> m_music;
    std::unique_ptr<CSoundManager> m_effects;
};

}  // namespace navarel::test
