#pragma once

#include "GRAPHICS/CSurface.h"
#include "TEXT/CFont.h"
#include "TEXT/CRenderedFontFile.h"

#include <memory>
#include <string>

namespace navarel {

class CFileFactory;
class IGraphicLoader;

// Glyphs from a pre-rendered font file named face + "_" + size + ".rft",
// one decoded image per character. The file ships exact pictures, so the
// face needs no font installed.
class CRenderedFont : public CFont {
public:
    CRenderedFont(std::shared_ptr<IGraphicLoader> loaders, std::shared_ptr<const CFileFactory> files)
        : m_loaders(std::move(loaders)), m_window(std::move(files))
    {
    }

    bool IsColor() const { return m_color; }
    const std::string& GetFileName() const { return m_fileName; }

    // Declines when the file has neither a header nor a glyph for "A".
    bool Select(std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic) override;
    bool GetGlyph(std::uint16_t code, CGlyph& out) override;

private:
    std::shared_ptr<IGraphicLoader> m_loaders;
    CRenderedFontFile m_window;
    std::string m_fileName;
    bool m_selected = false;
    bool m_color = false;
    CSurface m_scratch;
};

}  // namespace navarel
