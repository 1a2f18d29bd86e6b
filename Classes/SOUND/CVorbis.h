#pragma once

#include "SOUND/ISound.h"
#include "SOUND/ISoundLoader.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace navarel {

// Decodes an Ogg Vorbis file into 16-bit signed samples. The whole file is
// read into memory at Load and decoded from there.
class CVorbis : public ISound {
public:
    CVorbis();
    CVorbis(const CVorbis&) = delete;
    CVorbis& operator=(const CVorbis&) = delete;
    ~CVorbis() override;

    [[nodiscard]] bool Load(std::shared_ptr<CFile> file) override;
    // Answers -1 when nothing is loaded.
    std::int32_t Read(void* buffer, std::int32_t bytes) override;
    void Rewind() override;

    std::int32_t GetSampleRate() const override { return m_sampleRate; }
    std::int32_t GetBitsPerSample() const override { return 16; }
    std::int32_t GetChannels() const override { return m_channels; }
    std::int32_t GetDataSize() const override { return m_dataSize; }

private:
    struct CDecoder;

    void Unload();
    [[nodiscard]] bool OpenDecoder();

    std::shared_ptr<CFile> m_file;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_cursor = 0;
    std::int32_t m_sampleRate = 0;
    std::uint16_t m_channels = 0;
    std::int32_t m_dataSize = 0;
    std::unique_ptr<CDecoder> m_decoder;
};

class CVorbisLoader : public ISoundLoader {
public:
    void GetExtensions(std::vector<std::string>& extensions) const override;
    [[nodiscard]] bool Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file) override;
};

}  // namespace navarel
