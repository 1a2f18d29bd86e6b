#include "GRAPHICS/CLayer.h"

#include "DISPLAY/PixelRounding.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/IGraphicRenderer.h"
#include "GRAPHICS/SoftwareBlit.h"
#include "NavarelAssert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// The software path of the image layer: screen bounds, the prepared copy
// (inverse mapping in 16.16 fixed point with optional bilinear filtering and
// mask), and the blit into the render target.

namespace navarel {

namespace {

using Byte = std::uint8_t;

// value * 65536 truncated toward zero. Positions are kept in 64 bits so that
// a far-off or extremely scaled layer cannot overflow them.
std::int64_t ToFixed(float value)
{
    constexpr double kLimit = 140737488355328.0;  // 2^47
    const double scaled = static_cast<double>(value) * 65536.0;
    if (!(scaled > -kLimit)) {
        return -static_cast<std::int64_t>(kLimit);
    }
    if (scaled >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    return static_cast<std::int64_t>(scaled);
}

// The rows of a locked surface, looked up once.
std::vector<Byte*> CollectRows(ISurface& surface)
{
    std::vector<Byte*> rows(static_cast<std::size_t>(std::max(surface.GetHeight(), 0)));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = surface.GetRow(static_cast<int>(y));
    }
    return rows;
}

// The bilinear weights of one sample position.
struct CBilinearWeights {
    CBilinearWeights(std::int64_t x, std::int64_t y)
    {
        const int fx = static_cast<int>((x >> 8) & 255);
        const int fy = static_cast<int>((y >> 8) & 255);
        w00 = (((255 - fx) * (256 - fy)) >> 8) + 1;
        w10 = ((fx * (256 - fy)) >> 8) + 1;
        w01 = (((255 - fx) * (fy + 1)) >> 8) + 1;
        w11 = ((fx * (fy + 1)) >> 8) + 1;
    }
    int Mix(int p00, int p10, int p01, int p11) const
    {
        return ((p00 * w00) >> 8) + ((p10 * w10) >> 8) + ((p01 * w01) >> 8) + ((p11 * w11) >> 8);
    }
    int w00 = 0;
    int w10 = 0;
    int w01 = 0;
    int w11 = 0;
};

// What every sample of one prepared copy reads: the rows of the image and
// of its mask, and the rectangle of pixels that may be read (inclusive).
struct CSampleSource {
    const std::vector<Byte*>& rows;
    const std::vector<Byte*>& maskRows;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Fills one row of a prepared copy from the sample position (x, y) in 16.16
// fixed point, stepping by (stepX, stepY) per pixel. Samples outside the
// source rectangle are transparent. Bilinear samples blend the 2x2 block
// below and right of the position where the block lies inside the
// rectangle, else take the nearest pixel. OpaqueAlpha makes the alpha of a
// colour-only image 255; Masked then scales the alpha by the mask.
template <int Bytes, bool Bilinear, bool OpaqueAlpha, bool Masked>
void SampleRow(Byte* out, int width, std::int64_t x, std::int64_t y, std::int64_t stepX, std::int64_t stepY,
    const CSampleSource& source)
{
    for (int column = 0; column < width; ++column, x += stepX, y += stepY, out += Bytes) {
        const std::int64_t sx = x >> 16;
        const std::int64_t sy = y >> 16;
        if (sx < source.left || sx > source.right || sy < source.top || sy > source.bottom) {
            std::fill(out, out + Bytes, Byte {0});
            continue;
        }
        const auto row = static_cast<std::size_t>(sy);
        const std::size_t offset = static_cast<std::size_t>(sx) * Bytes;
        const Byte* p00 = source.rows[row] + offset;
        if constexpr (Bilinear) {
            if (sx + 1 <= source.right && sy + 1 <= source.bottom) {
                const CBilinearWeights weights(x, y);
                const Byte* p10 = p00 + Bytes;
                const Byte* p01 = source.rows[row + 1] + offset;
                const Byte* p11 = p01 + Bytes;
                for (int b = 0; b < Bytes; ++b) {
                    out[b] = static_cast<Byte>(weights.Mix(p00[b], p10[b], p01[b], p11[b]));
                }
                if constexpr (OpaqueAlpha) {
                    out[3] = 255;
                }
                if constexpr (Masked) {
                    const Byte* m0 = source.maskRows[row] + sx;
                    const Byte* m1 = source.maskRows[row + 1] + sx;
                    const int maskValue = weights.Mix(m0[0], m0[1], m1[0], m1[1]);
                    out[3] = static_cast<Byte>((out[3] * (maskValue + 1)) >> 8);
                }
                continue;
            }
        }
        std::copy(p00, p00 + Bytes, out);
        if constexpr (OpaqueAlpha) {
            out[3] = 255;
        }
        if constexpr (Masked) {
            out[3] = static_cast<Byte>((out[3] * (source.maskRows[row][sx] + 1)) >> 8);
        }
    }
}

using SampleRowFunction = void (*)(
    Byte*, int, std::int64_t, std::int64_t, std::int64_t, std::int64_t, const CSampleSource&);

// The 4-byte row functions, indexed by bilinear * 4 + opaqueAlpha * 2 + masked.
template <std::size_t... Index>
constexpr std::array<SampleRowFunction, sizeof...(Index)> MakeSampleRows32(std::index_sequence<Index...>)
{
    return {&SampleRow<4, (Index & 4) != 0, (Index & 2) != 0, (Index & 1) != 0>...};
}
constexpr auto kSampleRows32 = MakeSampleRows32(std::make_index_sequence<8>());

// The row function for a whole copy. Alpha is only forced or masked in
// copies with alpha, which have 4-byte pixels.
SampleRowFunction ChooseSampleRow(int bytes, bool bilinear, bool opaqueAlpha, bool masked)
{
    if (bytes == 1) {
        NAVAREL_ASSERT(!opaqueAlpha && !masked);
        return bilinear ? &SampleRow<1, true, false, false> : &SampleRow<1, false, false, false>;
    }
    NAVAREL_ASSERT(bytes == 4);
    return kSampleRows32[(bilinear ? 4u : 0u) + (opaqueAlpha ? 2u : 0u) + (masked ? 1u : 0u)];
}

}  // namespace

void CLayer::UpdateScreenBounds(const CMatrix2D& world)
{
    const int width = HasClip() ? GetClip().GetWidth() : m_surface->GetWidth();
    const int height = HasClip() ? GetClip().GetHeight() : m_surface->GetHeight();
    m_boundsDirty = false;
    if (width <= 0 || height <= 0) {
        m_screenBounds = CRect();
        return;
    }
    // An untransformed layer is placed by the centres of its corner pixels,
    // so that it lands exactly on the pixels of its position. A transformed
    // one covers every pixel its whole rectangle reaches into: bounds from
    // the pixel centres would leave the outer half pixel of an enlarged
    // layer, a whole screen pixel at its top and left, undrawn.
    const bool wholeArea = world.HasLinearPart();
    const float inset = wholeArea ? 0.0f : 0.5f;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float corners[4][2] = {{inset, inset}, {w - inset, inset}, {inset, h - inset}, {w - inset, h - inset}};
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (int i = 0; i < 4; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        world.TransformPoint(corners[i][0], corners[i][1], x, y);
        minX = i == 0 ? x : std::min(minX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxX = i == 0 ? x : std::max(maxX, x);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    if (!wholeArea) {
        // The pixel centres are rounded down to the pixels they lie in;
        // rounding toward zero would move every layer that reaches left of
        // or above the target's origin by one pixel.
        m_screenBounds =
            CRect(FloorToInt(minX), FloorToInt(minY), FloorToInt(maxX), FloorToInt(maxY), RectForm::LeftTopRightBottom);
        return;
    }
    // Edges within float error of a pixel boundary lie on it, so that a
    // doubled or quarter-turned layer gets no extra column or row. A layer
    // narrower than a pixel still covers the one it lies in.
    constexpr float EdgeTolerance = 1.0f / 256.0f;
    const int left = FloorToInt(minX + EdgeTolerance);
    const int top = FloorToInt(minY + EdgeTolerance);
    const int right = std::max(left, CeilToInt(maxX - EdgeTolerance) - 1);
    const int bottom = std::max(top, CeilToInt(maxY - EdgeTolerance) - 1);
    m_screenBounds = CRect(left, top, right, bottom, RectForm::LeftTopRightBottom);
}

void CLayer::PrepareSoftware(const CMatrix2D& world, int dirty, ResampleMode resample)
{
    if (m_surface == nullptr || GetXScale() <= 0 || GetYScale() <= 0 || GetAlpha() <= 0 || !GetVisible()) {
        return;
    }
    const bool contentDirty = (dirty & DIRTY_CONTENT) != 0 || m_prepared == nullptr;
    if (m_boundsDirty || contentDirty) {
        UpdateScreenBounds(world);
    }
    if (!contentDirty) {
        return;
    }
    const bool linear = world.HasLinearPart();
    if (!linear && !HasClip() && m_mask == nullptr) {
        m_prepared = m_surface;
        return;
    }
    BuildPreparedCopy(world, linear && resample == ResampleMode::Bilinear);
}

void CLayer::BuildPreparedCopy(const CMatrix2D& world, bool bilinear)
{
    // Only pixels inside both the clip and the surface are read.
    const CRect whole(0, 0, m_surface->GetWidth(), m_surface->GetHeight(), RectForm::LeftTopWidthHeight);
    const CRect valid = HasClip() ? CRect(GetClip().GetLeft(), GetClip().GetTop(), GetClip().GetWidth(),
                                        GetClip().GetHeight(), RectForm::LeftTopWidthHeight)
                                        .Intersect(whole)
                                  : whole;
    const CMatrix2D inverse(world, MatrixCopy::Inverted);
    float startX = 0.0f;
    float startY = 0.0f;
    inverse.TransformPoint(
        static_cast<float>(m_screenBounds.GetLeft()), static_cast<float>(m_screenBounds.GetTop()), startX, startY);
    if (HasClip()) {
        startX += static_cast<float>(GetClip().GetLeft());
        startY += static_cast<float>(GetClip().GetTop());
    }
    const std::int64_t stepXx = ToFixed(inverse.GetA());
    const std::int64_t stepXy = ToFixed(inverse.GetC());
    const std::int64_t stepYx = ToFixed(inverse.GetB());
    const std::int64_t stepYy = ToFixed(inverse.GetD());
    std::int64_t rowX = ToFixed(startX);
    std::int64_t rowY = ToFixed(startY);

    // The copy's pixels outside the image (the corners of a turned image,
    // an edge a mirror leaves out) must stay transparent, so a colour-only
    // image gets a copy with alpha, opaque wherever the image is, when
    // any of them exists. The sample positions form a parallelogram: they
    // all lie in the image when its four corners do.
    const int width = m_screenBounds.GetWidth();
    const int height = m_screenBounds.GetHeight();
    const auto inImage = [&](std::int64_t column, std::int64_t row) {
        const std::int64_t sx = (rowX + column * stepXx + row * stepYx) >> 16;
        const std::int64_t sy = (rowY + column * stepXy + row * stepYy) >> 16;
        return sx >= valid.GetLeft() && sx <= valid.GetRight() && sy >= valid.GetTop() && sy <= valid.GetBottom();
    };
    const bool wholeImage = !valid.IsEmpty() && inImage(0, 0) && inImage(width - 1, 0) && inImage(0, height - 1) &&
        inImage(width - 1, height - 1);
    const bool opaqueAlpha = m_surface->GetPixelBits() == ISurface::PIXEL_BITS_24 && (m_mask != nullptr || !wholeImage);
    const ISurface::PIXEL_BITS format =
        m_mask != nullptr || opaqueAlpha ? ISurface::PIXEL_BITS_32 : m_surface->GetPixelBits();
    // The previous copy is reused when nobody else (a clone of this layer)
    // still draws it.
    std::shared_ptr<ISurface> copy = m_prepared;
    if (copy == nullptr || copy == m_surface || copy.use_count() > 2) {
        copy = std::make_shared<CSurface>();
    }
    m_prepared.reset();
    if (m_screenBounds.IsEmpty() || copy->Init(width, height, format, 0)) {
        return;
    }
    m_prepared = copy;

    m_surface->Lock();
    if (m_mask != nullptr) {
        m_mask->Lock();
    }
    copy->Lock();
    const std::vector<Byte*> sourceRows = CollectRows(*m_surface);
    const std::vector<Byte*> maskRows = m_mask != nullptr ? CollectRows(*m_mask) : std::vector<Byte*>();
    const auto hasAllRows = [](const std::vector<Byte*>& rows) {
        return std::find(rows.begin(), rows.end(), nullptr) == rows.end();
    };
    // The surfaces are shared and may have been initialised again since the
    // mask was accepted; a mask that no longer matches is not read.
    const bool masked = m_mask != nullptr && m_mask->GetWidth() == m_surface->GetWidth() &&
        m_mask->GetHeight() == m_surface->GetHeight() && m_mask->GetPixelBits() == ISurface::PIXEL_BITS_8 &&
        hasAllRows(maskRows);
    const int bytes = copy->GetBytesPerPixel();
    const bool anyValid = !valid.IsEmpty() && hasAllRows(sourceRows) && m_surface->GetBytesPerPixel() == bytes;
    if (anyValid) {
        const CSampleSource source {
            sourceRows, maskRows, valid.GetLeft(), valid.GetTop(), valid.GetRight(), valid.GetBottom()};
        const SampleRowFunction sampleRow = ChooseSampleRow(bytes, bilinear, opaqueAlpha, masked);
        for (int y = 0; y < copy->GetHeight(); ++y, rowX += stepYx, rowY += stepYy) {
            sampleRow(copy->GetRow(y), copy->GetWidth(), rowX, rowY, stepXx, stepXy, source);
        }
    } else {
        copy->Clear();
    }
    copy->Unlock();
    if (m_mask != nullptr) {
        m_mask->Unlock();
    }
    m_surface->Unlock();
}

void CLayer::OnRender(const CMatrix2D& world, float alpha, int dirty)
{
    if (m_surface == nullptr || m_renderer == nullptr) {
        return;
    }
    PrepareSoftware(world, dirty, ResampleMode::Bilinear);
    ISurface* target = m_renderer->GetRenderTarget();
    if (m_prepared == nullptr || target == nullptr || m_screenBounds.IsEmpty()) {
        return;
    }
    CBlitParameters parameters;
    parameters.left = m_screenBounds.GetLeft();
    parameters.top = m_screenBounds.GetTop();
    parameters.layerMode = GetLayerMode();
    parameters.sourceFormat = m_prepared->GetPixelBits();
    parameters.layerAlpha = static_cast<int>(std::floor(std::min(alpha, 255.0f) + 0.5f));
    parameters.colorKey = static_cast<std::uint32_t>(m_colorKey);
    parameters.clip = m_renderer->GetClipRects();
    BlendSurface(*target, *m_prepared, parameters);
}

}  // namespace navarel
