/*
 * Keeps an ordered list of image loaders and turns a game file name into a decoded surface.
 * LoadFile opens the name through the file factory. It tries the loaders whose reported extensions
 * match the name's extension, then every loader on that same file, and then retries under the name
 * with each reported extension appended. OpenFirstCandidate follows the same order but only opens.
 * Every bool result here is true on failure.
 */
#include "GRAPHICS/CGraphicLoaders.h"

#include "FILE/CFile.h"
#include "FILE/CFileName.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace navarel {

namespace {

// Joins with a dot: ("title", "png") gives "title.png".
std::string CompletedName(std::string_view name, std::string_view extension)
{
    return std::string(name) + "." + std::string(extension);
}

}  // namespace

CGraphicLoaders::CGraphicLoaders(std::shared_ptr<const CFileFactory> files) : m_files(std::move(files))
{
    // Every LoadFile and OpenFirstCandidate call dereferences the factory.
    assert(m_files != nullptr);
}

CGraphicLoaders::~CGraphicLoaders() = default;

void CGraphicLoaders::GetExtensions(std::vector<std::string>&) const
{
}

bool CGraphicLoaders::Load(ISurface* surface, CFile& file)
{
    // All loaders read the same file in registration order; an empty list returns true.
    for (const auto& loader : m_loaders) {
        if (!loader->Load(surface, file)) {
            return false;
        }
    }
    return true;
}

void CGraphicLoaders::AddLoader(std::unique_ptr<IGraphicLoader> loader)
{
    if (loader != nullptr) {
        m_loaders.push_back(std::move(loader));
    }
}

bool CGraphicLoaders::LoadFile(ISurface* surface, std::string_view name)
{
    // Shared across loaders: each GetExtensions call writes into it, and the next comparison reads
    // it.
    std::vector<std::string> extensions;
    std::unique_ptr<CFile> file = m_files->Create();
    if (!file->Open(name)) {
        // Loaders read on from wherever the previous attempt left the open
        // file; only the PNG loader returns to the start, once its signature
        // has matched.
        const std::string_view extension = ExtensionOf(name);
        if (!extension.empty()) {
            for (const auto& loader : m_loaders) {
                loader->GetExtensions(extensions);
                const bool claims = std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
                // The first claiming loader that decodes ends the call with false.
                if (claims && !loader->Load(surface, *file)) {
                    return false;
                }
            }
        }
        // If no claiming loader decodes, every loader gets the file, including those that already
        // failed on it.
        if (!Load(surface, *file)) {
            return false;
        }
    }
    // Reached when the name does not open or nothing decoded it. Each candidate such as
    // "title.png" gets a freshly created file.
    for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        for (const std::string& candidate : extensions) {
            std::unique_ptr<CFile> completed = m_files->Create();
            if (!completed->Open(CompletedName(name, candidate)) && !loader->Load(surface, *completed)) {
                return false;
            }
        }
    }
    return true;
}

CGraphicLoaders::COpenedCandidate CGraphicLoaders::OpenFirstCandidate(std::string_view name) const
{
    // Same order as LoadFile, so the file returned is the one LoadFile would try first.
    if (std::unique_ptr<CFile> file = m_files->Create(); !file->Open(name)) {
        return {std::string(name), std::move(file)};
    }
    std::vector<std::string> extensions;
    for (const auto& loader : m_loaders) {
        loader->GetExtensions(extensions);
        for (const std::string& extension : extensions) {
            std::string completedName = CompletedName(name, extension);
            if (std::unique_ptr<CFile> file = m_files->Create(); !file->Open(completedName)) {
                return {std::move(completedName), std::move(file)};
            }
        }
    }
    return {};
}

}  // namespace navarel
