/*
 * Draws an image layer as one textured quad. OnRender takes the part of the surface the clip
 * selects, maps its corners through the world matrix, chooses texture, mask and blend, and passes
 * the quad to the renderer. In the colour-key mode KeyedTexture builds and caches a separate
 * texture whose alpha marks the key colour. ReleaseKeyedTexture frees that texture only while the
 * device generation it was made in still holds.
 */
#include "GRAPHICS/CGpuLayer.h"

#include "DISPLAY/CMatrix2D.h"
#include "GRAPHICS/CGpuRenderer.h"
#include "GRAPHICS/CGpuSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace navarel {

namespace {

using platform::CGpuQuad;
using platform::GpuBlend;

// The device's blend for a layer mode; an opaque image at full alpha in
// the normal mode is copied. Modes scripts cannot set draw as normal.
GpuBlend ChooseBlend(int layerMode, bool sourceAlpha, int layerAlpha)
{
    switch (layerMode) {
    case LAYER_MODE_MASKED: return GpuBlend::Keyed;
    case LAYER_MODE_ADD: return GpuBlend::Add;
    case LAYER_MODE_MULTIPLY: return GpuBlend::Multiply;
    case LAYER_MODE_SCREEN: return GpuBlend::Screen;
    // Replace is chosen only when nothing can be see-through: no texture alpha, no mask and a
    // layer alpha of at least 255. Otherwise, for example at alpha 200, Normal blending is used.
    default: return !sourceAlpha && layerAlpha >= 255 ? GpuBlend::Replace : GpuBlend::Normal;
    }
}

}  // namespace

CGpuLayer::CGpuLayer(std::shared_ptr<CGpuRenderer> renderer, IPointerInput* input)
    : CLayer(renderer, input), m_gpu(std::move(renderer)), m_input(input)
{
}

// The cached keyed texture and its pixels are not copied, so the copy starts with m_keyed at 0 and
// builds its own.
CGpuLayer::CGpuLayer(const CGpuLayer& other) : CLayer(other), m_gpu(other.m_gpu), m_input(other.m_input)
{
}

CGpuLayer::~CGpuLayer()
{
    ReleaseKeyedTexture();
}

std::shared_ptr<IDisplayObject> CGpuLayer::Clone(bool copyValues) const
{
    // Without values the new layer only shares the renderer and input.
    if (copyValues)
        return std::make_shared<CGpuLayer>(*this);
    return std::make_shared<CGpuLayer>(m_gpu, m_input);
}

void CGpuLayer::ReleaseKeyedTexture()
{
    platform::IGpuDevice* device = m_gpu->GetDevice();
    // After a device loss the generation differs and the old handle is simply dropped, since the
    // device no longer holds it.
    if (m_keyed && device && device->GetGeneration() == m_keyedGeneration)
        device->DestroyTexture(m_keyed);
    m_keyed = 0;
}

platform::GpuTexture CGpuLayer::KeyedTexture(CGpuSurface& surface)
{
    platform::IGpuDevice* device = m_gpu->GetDevice();
    if (!device)
        return 0;
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    // The cache is reused only when all of the following match: device generation, surface, the
    // surface's change count, colour key and size. Any write through the surface's GetRow raises
    // the change count and forces a rebuild.
    const bool current = m_keyed && m_keyedGeneration == device->GetGeneration() && m_keyedSurface == &surface &&
        m_keyedChanges == surface.GetChangeCount() && m_keyedKey == GetColorKey() && m_keyedWidth == width &&
        m_keyedHeight == height;
    if (current)
        return m_keyed;
    // The device texture is made again only when there is none, the device generation changed, or
    // the size changed. A new key or new pixels reuse the texture and only upload again.
    if (!m_keyed || m_keyedGeneration != device->GetGeneration() || m_keyedWidth != width || m_keyedHeight != height) {
        ReleaseKeyedTexture();
        m_keyedGeneration = device->GetGeneration();
        m_keyed = device->CreateTexture(width, height, platform::GpuTextureFormat::Colour32, false);
        if (!m_keyed)
            return 0;
    }
    m_keyedSurface = &surface;
    m_keyedChanges = surface.GetChangeCount();
    m_keyedKey = GetColorKey();
    m_keyedWidth = width;
    m_keyedHeight = height;
    // Only the low 24 bits take part in the comparison, both of the key and of each pixel.
    const std::uint32_t key = static_cast<std::uint32_t>(GetColorKey()) & 0xFFFFFFu;
    m_keyedPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = surface.ReadRow(y);
        std::uint32_t* out = m_keyedPixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // A render-target surface gives no memory rows, so its rows become fully transparent
        // black.
        if (!row) {
            std::fill(out, out + width, 0u);
            continue;
        }
        // Four bytes per pixel are copied. A pixel equal to the key keeps alpha 0, since its top
        // byte was masked off; every other pixel gets alpha 255.
        std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = out[x] & 0xFFFFFFu;
            out[x] = colour == key ? colour : (colour | 0xFF000000u);
        }
    }
    // A nonzero result from Upload is taken as failure, and the layer then draws nothing this
    // frame.
    if (device->Upload(m_keyed, reinterpret_cast<const std::uint8_t*>(m_keyedPixels.data()), width * 4))
        return 0;
    m_gpu->CountUpload();
    return m_keyed;
}

void CGpuLayer::OnRender(const CMatrix2D& world, float alpha, int)
{
    auto* surface = dynamic_cast<CGpuSurface*>(GetSurface());
    // 8-bit surfaces are not drawn as layers, and a zero or negative scale hides the layer.
    if (!surface || !GetVisible() || GetXScale() <= 0 || GetYScale() <= 0 ||
        surface->GetPixelBits() == ISurface::PIXEL_BITS_8) {
        return;
    }
    // Rounded to the nearest integer and capped at 255. For example, 254.6 gives 255 and 0.4 gives
    // 0, which skips drawing.
    const int layerAlpha = static_cast<int>(std::floor(std::min(alpha, 255.0f) + 0.5f));
    const IRect& clip = GetClip();
    // A clip counts only when both its width and its height are nonzero; otherwise the whole
    // surface is drawn.
    const bool clipped = clip.GetWidth() != 0 && clip.GetHeight() != 0;
    const int left = clipped ? clip.GetLeft() : 0;
    const int top = clipped ? clip.GetTop() : 0;
    const int width = clipped ? clip.GetWidth() : surface->GetWidth();
    const int height = clipped ? clip.GetHeight() : surface->GetHeight();
    if (layerAlpha <= 0 || width <= 0 || height <= 0)
        return;

    const int layerMode = GetLayerMode();
    CGpuQuad quad;
    quad.texture = layerMode == LAYER_MODE_MASKED ? KeyedTexture(*surface) : surface->GetTexture();
    if (!quad.texture)
        return;
    // The colour-key mode ignores the mask, so no mask texture is fetched or uploaded for it.
    auto* mask = layerMode == LAYER_MODE_MASKED ? nullptr : dynamic_cast<CGpuSurface*>(GetMask());
    quad.mask = mask ? mask->GetTexture() : 0;

    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float cornerX[4] = {0.0f, w, w, 0.0f};
    const float cornerY[4] = {0.0f, 0.0f, h, h};
    const float textureWidth = static_cast<float>(surface->GetWidth());
    const float textureHeight = static_cast<float>(surface->GetHeight());
    for (int corner = 0; corner < 4; ++corner) {
        world.TransformPoint(cornerX[corner], cornerY[corner], quad.x[corner], quad.y[corner]);
        // Texture coordinates cover only the clipped part. For example, a clip from 32 with width
        // 64 on a 128-wide surface gives u from 0.25 to 0.75.
        quad.u[corner] = (static_cast<float>(left) + cornerX[corner]) / textureWidth;
        quad.v[corner] = (static_cast<float>(top) + cornerY[corner]) / textureHeight;
    }
    // Point sampling keeps untransformed layers pixel-exact.
    quad.linear = world.HasLinearPart();
    // The colour key's texture carries the key as alpha; the software
    // kernel of that mode ignores alpha and mask otherwise.
    quad.textureAlpha = layerMode == LAYER_MODE_MASKED || surface->GetPixelBits() == ISurface::PIXEL_BITS_32;
    quad.sourceAlpha = quad.textureAlpha || quad.mask != 0;
    quad.layerAlpha = layerAlpha;
    quad.blend = ChooseBlend(layerMode, quad.sourceAlpha, layerAlpha);
    m_gpu->Draw(quad);
}

}  // namespace navarel
