/*
 * Implements the sound test rig: a virtual audio device owned by a CSoundOutput, two managers on
 * that output, and Run, which advances time only by rendering.
 */
#include "SoundTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace navarel::test {

std::string ReadTestData(const std::string& name)
{
    // The file is read in binary so Ogg and WAVE bytes pass unchanged. A missing fixture throws.
    std::ifstream in(std::string(NAVAREL_TEST_DATA) + "/SOUND/" + name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing test data " + name);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

CSoundRig::CSoundRig(int rate) : m_loaders(CreateStandardSoundLoaders(std::make_shared<CNavarelPackFileFactory>()))
{
    auto device = std::make_unique<platform::CVirtualAudioDevice>(rate);
    // The raw pointer is kept before ownership moves into the output, so Run can render the device
    // directly.
    m_device = device.get();
    m_output = std::make_unique<CSoundOutput>(std::move(device));
    m_music = std::make_unique<CSoundManager>(*m_output, *m_loaders);
    m_effects = std::make_unique<CSoundManager>(*m_output, *m_loaders);
}

CSoundRig::~CSoundRig()
{
    // The managers are released first, before the output and loaders they were built on.
    m_effects.reset();
    m_music.reset();
}

std::vector<float> CSoundRig::Run(int frames, int step)
{
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int done = 0; done < frames; done += step) {
        m_output->Update();
        m_music->Update();
        m_effects->Update();
        // The last step may be shorter: 1000 frames in steps of 800 render 800 and then 200.
        m_device->Render(out.data() + static_cast<std::size_t>(done) * 2, std::min(step, frames - done));
    }
    return out;
}

}  // namespace navarel::test
