#pragma once

#include "GRAPHICS/IGraphicLoader.h"

#include <memory>
#include <string>
#include <string_view>

namespace navarel {

class CFileFactory;

// The registered image loaders. Picks loaders by a name's extension and
// completes names that have none: for a name n it tries n.png, n.PNG, n.jpg,
// n.jpeg, n.JPG and n.JPEG with the standard loaders.
class CGraphicLoaders : public IGraphicLoader {
public:
    explicit CGraphicLoaders(std::shared_ptr<const CFileFactory> files);
    CGraphicLoaders(const CGraphicLoaders&) = delete;
    CGraphicLoaders& operator=(const CGraphicLoaders&) = delete;
    ~CGraphicLoaders() override;

    // The registry itself claims no extension.
    void GetExtensions(std::vector<std::string>& extensions) const override;
    // Tries every loader in order on the open file; the first success wins.
    bool Load(ISurface* surface, CFile& file) override;
    // Appends a loader; a null one is ignored.
    virtual void AddLoader(std::unique_ptr<IGraphicLoader> loader);
    // Decodes a game data file; true when no loader could decode it under
    // any candidate name.
    [[nodiscard]] virtual bool LoadFile(ISurface* surface, std::string_view name);

    // The first file LoadFile(name) would open, opened: the name itself,
    // else the first completed name that opens. A decode that may open only
    // this file gives what LoadFile gives whenever it succeeds, so the file
    // can be opened here and decoded elsewhere. No file when none opens.
    struct COpenedCandidate {
        std::string name;
        std::unique_ptr<CFile> file;
    };
    COpenedCandidate OpenFirstCandidate(std::string_view name) const;

private:
    std::shared_ptr<const CFileFactory> m_files;
    std::vector<std::unique_ptr<IGraphicLoader>> m_loaders;
};

}  // namespace navarel
