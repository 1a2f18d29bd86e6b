#pragma once

// The shared part of the sound loader fuzz targets: the load through the
// registry with the engine's loaders, as the sound managers do it.
#include "MemoryFile.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/ISound.h"

#include <vector>

namespace navarel::fuzz {

// Plays the sound whole and once, then streamed in a loop, for a few frames
// of a virtual output.
inline void FuzzSoundPlay(ISound& sound)
{
    auto device = std::make_unique<platform::CVirtualAudioDevice>(48000);
    platform::CVirtualAudioDevice& virtualDevice = *device;
    CSoundOutput output(std::move(device));
    std::unique_ptr<ISoundPlayer> player = output.Create();
    std::vector<float> rendered(2 * 2048);
    for (const bool whole : {true, false}) {
        if (player->Open(&sound, whole) || player->Play(!whole)) {
            return;
        }
        for (int frame = 0; frame < 4; ++frame) {
            player->Update();
            virtualDevice.Render(rendered.data(), 2048);
        }
    }
}

// Loads the bytes as the game file name, reads the decoded sound twice,
// once after a Rewind, up to a bound so that a long stream stays quick, and
// plays it.
inline void FuzzSoundLoad(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<CSoundLoaders> loaders =
        CreateStandardSoundLoaders(std::make_shared<CMemoryFileFactory>(name, data, size));
    std::unique_ptr<ISound> sound;
    if (loaders->LoadFile(sound, name)) {
        return;
    }
    std::vector<std::uint8_t> buffer(4096);
    for (int pass = 0; pass < 2; ++pass) {
        std::int64_t total = 0;
        while (total < (1 << 22)) {
            const std::int32_t got = sound->Read(buffer.data(), static_cast<std::int32_t>(buffer.size()));
            if (got <= 0) {
                break;
            }
            total += got;
        }
        sound->Rewind();
    }
    FuzzSoundPlay(*sound);
}

}  // namespace navarel::fuzz
