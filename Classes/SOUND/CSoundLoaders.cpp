/*
 * A registry of sound loaders that is itself a loader, keeping its loaders in registration order.
 * Load tries each loader on one open file. LoadFile first opens the name as given: loaders that
 * claim its extension go first, then all of them. If the name cannot be opened or decoded, it
 * appends each loader's extensions to the name and tries those files. On failure out is reset and
 * true is returned.
 */
#include "SOUND/CSoundLoaders.h"

#include "FILE/CFile.h"
#include "FILE/CFileName.h"
#include "NavarelAssert.h"
#include "SOUND/CVorbis.h"
#include "SOUND/CWave.h"

#include <algorithm>
#include <string>

namespace navarel {

CSoundLoaders::CSoundLoaders(std::shared_ptr<const CFileFactory> files) : m_files(std::move(files))
{
    NAVAREL_ASSERT(m_files != nullptr);
}

CSoundLoaders::~CSoundLoaders() = default;

// Adds nothing, so extension matching never selects the registry itself.
void CSoundLoaders::GetExtensions(std::vector<std::string>&) const
{
}

bool CSoundLoaders::Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file)
{
    for (const auto& loader : m_loaders) {
        if (!loader->Load(out, file)) {
            return false;
        }
    }
    // Resetting out means a caller never receives a sound when every loader failed.
    out.reset();
    return true;
}

bool CSoundLoaders::AddLoader(std::unique_ptr<ISoundLoader> loader)
{
    if (loader == nullptr) {
        return true;
    }
    m_loaders.push_back(std::move(loader));
    return false;
}

bool CSoundLoaders::LoadFile(std::unique_ptr<ISound>& out, std::string_view name)
{
    std::vector<std::string> extensions;
    std::shared_ptr<CFile> file = m_files->Create();
    if (!file->Open(name)) {
        // Every attempt reads on from where the previous one left the open
        // file, so a Vorbis attempt, which reads the whole file, leaves
        // nothing for a later one.
        const std::string_view extension = ExtensionOf(name);
        // A name with no extension skips the claim pass and goes straight to trying every loader.
        if (!extension.empty()) {
            for (const auto& loader : m_loaders) {
                loader->GetExtensions(extensions);
                const bool claims = std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
                if (claims && !loader->Load(out, file)) {
                    return false;
                }
            }
        }
        // Every loader gets a turn on the same file, whatever its extension.
        if (!Load(out, file)) {
            return false;
        }
    }
    // This runs when the name could not be opened or nothing decoded it. Each candidate name, such
    // as "bgm" + "." + "ogg", gets a fresh file object, so every attempt starts at the beginning
    // of its file.
    for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        for (const std::string& candidate : extensions) {
            std::shared_ptr<CFile> completed = m_files->Create();
            if (!completed->Open(std::string(name) + "." + candidate) && !loader->Load(out, completed)) {
                return false;
            }
        }
    }
    out.reset();
    return true;
}

std::unique_ptr<CSoundLoaders> CreateStandardSoundLoaders(std::shared_ptr<const CFileFactory> files)
{
    auto loaders = std::make_unique<CSoundLoaders>(std::move(files));
    loaders->AddLoader(std::make_unique<CVorbisLoader>());
    loaders->AddLoader(std::make_unique<CWaveLoader>());
    return loaders;
}

}  // namespace navarel
