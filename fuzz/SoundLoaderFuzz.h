#pragma once

// The shared part of the sound loader fuzz targets: the load through the
// registry with the engine's loaders, as the sound managers do it.
#include "MemoryFile.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/ISound.h"

#include <vector>

namespace navarel::fuzz {

// Loads the bytes as the game file name and reads the decoded sound twice,
// once after a Rewind, up to a bound so that a long stream stays quick.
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
}

}  // namespace navarel::fuzz
