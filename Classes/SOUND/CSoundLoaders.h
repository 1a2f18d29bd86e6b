#pragma once

#include "SOUND/ISoundLoader.h"

#include <memory>
#include <string_view>

namespace navarel {

class CFileFactory;

// The registered sound loaders. Picks loaders by a name's extension and
// completes names that have none: with the Vorbis and the WAVE loader
// registered, a name n is tried as n.ogg, n.OGG, n.wav and n.WAV.
class CSoundLoaders : public ISoundLoader {
public:
    explicit CSoundLoaders(std::shared_ptr<const CFileFactory> files);
    CSoundLoaders(const CSoundLoaders&) = delete;
    CSoundLoaders& operator=(const CSoundLoaders&) = delete;
    ~CSoundLoaders() override;

    // The registry itself claims no extension.
    void GetExtensions(std::vector<std::string>& extensions) const override;
    // Tries every loader in order on the same open file; the first success
    // wins.
    [[nodiscard]] bool Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file) override;
    // Appends a loader; a null one is ignored. True when it was not added.
    bool AddLoader(std::unique_ptr<ISoundLoader> loader);
    // Finds and decodes a game data file; true when nothing could be decoded
    // under any candidate name.
    [[nodiscard]] bool LoadFile(std::unique_ptr<ISound>& out, std::string_view name);

private:
    std::shared_ptr<const CFileFactory> m_files;
    std::vector<std::unique_ptr<ISoundLoader>> m_loaders;
};

// A registry with the engine's loaders: Ogg Vorbis first, then WAVE.
std::unique_ptr<CSoundLoaders> CreateStandardSoundLoaders(std::shared_ptr<const CFileFactory> files);

}  // namespace navarel
