#pragma once

#include "SOUND/ISound.h"
#include "SOUND/ISoundLoader.h"

#include <cstdint>
#include <memory>

namespace navarel {

// Decodes a RIFF WAVE file of PCM samples, reading the data from the file as
// it is asked for.
class CWave : public ISound {
public:
    [[nodiscard]] bool Load(std::shared_ptr<CFile> file) override;
    std::int32_t Read(void* buffer, std::int32_t bytes) override;
    void Rewind() override;

    std::int32_t GetSampleRate() const override { return m_sampleRate; }
    std::int32_t GetBitsPerSample() const override { return m_bitsPerSample; }
    std::int32_t GetChannels() const override { return m_channels; }
    std::int32_t GetDataSize() const override { return m_dataSize; }

private:
    [[nodiscard]] bool ReadHeader(CFile& file);

    std::shared_ptr<CFile> m_file;
    bool m_loaded = false;
    std::int32_t m_sampleRate = 0;
    std::uint16_t m_bitsPerSample = 0;
    std::uint16_t m_channels = 0;
    std::int32_t m_dataSize = 0;
    // File position of the first sample byte.
    std::int64_t m_dataStart = 0;
    // Bytes of data delivered since the first sample.
    std::int32_t m_position = 0;
};

class CWaveLoader : public ISoundLoader {
public:
    void GetExtensions(std::vector<std::string>& extensions) const override;
    [[nodiscard]] bool Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file) override;
};

}  // namespace navarel
