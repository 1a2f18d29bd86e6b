#include "GRAPHICS/CGraphicContext.h"

#include "FILE/AtomicFile.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/ScaleSurface.h"

namespace navarel {

namespace {

// Most screenshots fit the encoder's first buffer.
constexpr std::size_t ScreenshotBufferSize = 102400;

}  // namespace

const ISurface* CGraphicContext::GetScreenshot() const
{
    return m_screenshot.get();
}

void CGraphicContext::CaptureScreenshot()
{
    if (!m_screenshot)
        m_screenshot = std::make_unique<CSurface>();
    m_renderer->CaptureScreen(m_screenshot.get());
}

bool CGraphicContext::SaveScreenshot(std::string_view path, int width, int height) const
{
    if (!m_screenshot || m_screenshot->GetWidth() < 1 || m_screenshot->GetHeight() < 1)
        return true;
    CSurface picture;
    if (picture.Init(width, height, m_screenshot->GetPixelBits(), 0))
        return true;
    // The bars around a game screen of another shape are not part of the
    // picture.
    const CScaleSource game {
        m_offsetX, m_offsetY, m_screenshot->GetWidth() - 2.0 * m_offsetX, m_screenshot->GetHeight() - 2.0 * m_offsetY};
    ScaleSurface(*m_screenshot, game, picture, {0, 0, width, height});
    CPngOutputBuffer png(ScreenshotBufferSize);
    if (CPng().Save(&picture, png, -1))
        return true;
    return WriteFileAtomically(path, {{png.data.get(), png.size}});
}

}  // namespace navarel
