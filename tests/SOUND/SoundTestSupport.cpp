#include "SoundTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace navarel::test {

namespace {

std::string Le16(std::uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value)
{
    return Le16(static_cast<std::uint16_t>(value)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::string Pcm16(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (const std::int16_t sample : samples) {
        bytes += Le16(static_cast<std::uint16_t>(sample));
    }
    return bytes;
}

std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t bytesPerSecond,
    std::uint16_t blockAlign, std::uint16_t bits)
{
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(bytesPerSecond) + Le16(blockAlign) + Le16(bits);
}

std::string Chunk(const std::string& id, const std::string& body, std::int64_t statedLength)
{
    const auto length = static_cast<std::uint32_t>(statedLength < 0 ? body.size() : statedLength);
    return id + Le32(length) + body;
}

std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Wave16(const std::vector<std::int16_t>& samples, int rate, int channels)
{
    const auto align = static_cast<std::uint16_t>(channels * 2);
    return Riff(Chunk("fmt ", FormatBody(1, static_cast<std::uint16_t>(channels), rate, rate * align, align, 16)) +
        Chunk("data", Pcm16(samples)));
}

std::vector<std::int16_t> Step(int silence, int frames, std::int16_t value)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(silence), 0);
    samples.resize(static_cast<std::size_t>(silence + frames), value);
    return samples;
}

std::vector<std::int16_t> Ramp(int frames, std::int16_t scale)
{
    std::vector<std::int16_t> samples;
    for (int i = 1; i <= frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(i * scale));
    }
    return samples;
}

std::string ReadTestData(const std::string& name)
{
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
    m_device = device.get();
    m_output = std::make_unique<CSoundOutput>(std::move(device));
    m_music = std::make_unique<CSoundManager>(*m_output, *m_loaders);
    m_effects = std::make_unique<CSoundManager>(*m_output, *m_loaders);
}

CSoundRig::~CSoundRig()
{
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
        m_device->Render(out.data() + static_cast<std::size_t>(done) * 2, std::min(step, frames - done));
    }
    return out;
}

}  // namespace navarel::test
