/*
 * Implements the CPU renderer as a CSurface that is both the back buffer and the default render
 * target, sized from the presenter's client area. Render targets and clip rectangles are set
 * between frames. RenderEnd presents the whole buffer through PresentRect, which clips to the
 * buffer and hands the presenter the full buffer with the rectangle to show. PresentRect does
 * nothing until Init has been given a window.
 */
#include "GRAPHICS/CSoftwareRenderer.h"

#include "PLATFORM/IPresenter.h"

#include <cstring>

namespace navarel {

bool CSoftwareRenderer::Init(platform::IPresenter& window)
{
    m_window = &window;
    m_renderTarget = this;
    const int width = window.GetClientWidth();
    const int height = window.GetClientHeight();
    // Negative client sizes are taken as 0.
    return Init(width < 0 ? 0 : width, height < 0 ? 0 : height, PIXEL_BITS_32, FLAG_RENDER_TARGET);
}

void CSoftwareRenderer::Clear()
{
    // The target returns to the back buffer before its pixels are zeroed.
    SetRenderTarget(nullptr);
    CSurface::Clear();
}

void CSoftwareRenderer::SetRenderTarget(ISurface* target)
{
    // A null target means the back buffer; the clip list is emptied on every change of target.
    m_renderTarget = target != nullptr ? target : this;
    m_clip.clear();
}

void CSoftwareRenderer::SetClipRects(std::span<const CRect> rects)
{
    m_clip.assign(rects.begin(), rects.end());
}

void CSoftwareRenderer::CaptureScreen(ISurface* out)
{
    // If out cannot be initialised, nothing is copied.
    if (out == nullptr || out->Init(CSurface::GetWidth(), CSurface::GetHeight(), PIXEL_BITS_24, 0)) {
        return;
    }
    out->Lock();
    // Both formats hold four bytes per pixel, so each row is copied whole, filler byte included.
    const std::size_t rowBytes = static_cast<std::size_t>(CSurface::GetWidth()) * 4;
    for (int y = 0; y < CSurface::GetHeight(); ++y) {
        std::uint8_t* target = out->GetRow(y);
        const std::uint8_t* source = GetRow(y);
        if (target != nullptr && source != nullptr) {
            std::memcpy(target, source, rowBytes);
        }
    }
    out->Unlock();
}

bool CSoftwareRenderer::PresentRect(const CRect& sourceClip, const CRect& destinationClip)
{
    const CRect buffer(0, 0, CSurface::GetWidth(), CSurface::GetHeight(), RectForm::LeftTopWidthHeight);
    const CRect part = buffer.Intersect(sourceClip).Intersect(destinationClip);
    if (part.IsEmpty() || m_window == nullptr) {
        return true;
    }
    // The presenter gets the first row and the pitch of the whole buffer, and takes the rectangle
    // from them.
    m_window->Present(GetRow(0), GetPitch(), part.GetLeft(), part.GetTop(), part.GetWidth(), part.GetHeight());
    return false;
}

void CSoftwareRenderer::Present()
{
    const CRect buffer(0, 0, CSurface::GetWidth(), CSurface::GetHeight(), RectForm::LeftTopWidthHeight);
    PresentRect(buffer, buffer);
}

}  // namespace navarel
