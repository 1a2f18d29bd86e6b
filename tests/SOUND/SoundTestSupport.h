#pragma once

#include "FILE/CPackFile.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/ISound.h"
#include "support/TemporaryGameFolder.h"
#include "support/WaveFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel::test {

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
