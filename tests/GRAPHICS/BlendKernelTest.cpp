/*
 * Checks the software compositor. BlendSurface draws a source onto a 32-bit render target under a
 * layer mode numbered 0 to 4, a layer alpha and a colour key. It hands row spans to the kernel
 * that FindBlendKernel picks by mode, source format and layer alpha. The BlendKernels fixture runs
 * each test once with the scalar reference set and once with the vector set, switching the global
 * choice in SetUp and restoring it in TearDown. Hand-worked pixels, clipping, and seeded
 * comparisons against BlendGeneral check that both sets give the same bytes; CBlitRegion's
 * rectangle intersection is tested alone.
 */
#include "DISPLAY/CPoint.h"
#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CBlitRegion.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/SoftwareBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace navarel {
namespace {

using Pixel = std::array<int, 4>;  // blue, green, red, alpha

// Runs every test of the fixture once with the scalar reference kernels and
// once with the vector kernels.
class BlendKernels : public ::testing::TestWithParam<KernelSet> {
protected:
    // Saves the process-wide kernel choice before switching, so that later tests and suites see
    // the set that was active before.
    void SetUp() override
    {
        m_previous = GetKernelSet();
        SelectKernelSet(GetParam());
    }
    void TearDown() override { SelectKernelSet(m_previous); }

private:
    KernelSet m_previous = KernelSet::Simd;
};

// Writes the same four bytes to every pixel in blue, green, red, alpha order for any format, so
// the cases treat 24-bit sources as four-byte pixels too.
void FillPixels(CSurface& surface, const Pixel& p)
{
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* row = surface.GetRow(y);
        for (int x = 0; x < surface.GetWidth(); ++x) {
            for (int c = 0; c < 4; ++c) {
                row[x * 4 + c] = static_cast<std::uint8_t>(p[c]);
            }
        }
    }
}

// mode is the layer mode number (0 normal, 1 add, 2 multiply, 3 colour key, 4 screen, as the case
// names show), format says whether the source alpha byte counts, and expected is the resulting
// BGRA pixel.
struct CCase {
    const char* name;
    int mode;
    ISurface::PIXEL_BITS format;
    int layerAlpha;
    Pixel source;
    Pixel destination;
    Pixel expected;
};

// Expected values worked out by hand from the formulas, channel by channel;
// see the comments. The destination alpha (77) is never written except by
// the opaque row copy. Every case draws a row of 11 equal pixels, so the
// vector kernels run their head, body and tail on it.
const CCase kCases[] = {
    // D += ((S - D) * As) >> 8: 0 + 65025>>8 = 254; 255 + (-65025>>8 = -255) = 0; 200 + (-25500>>8 = -100).
    {"normal alpha full", 0, ISurface::PIXEL_BITS_32, 255, {255, 0, 100, 255}, {0, 255, 200, 77}, {254, 0, 100, 77}},
    {"normal alpha full, As 128", 0, ISurface::PIXEL_BITS_32, 255, {100, 255, 0, 128}, {200, 0, 0, 77},
        {150, 127, 0, 77}},  // 200 + (-12800>>8); 0 + (32640>>8)
    {"normal alpha 0 skipped", 0, ISurface::PIXEL_BITS_32, 255, {255, 255, 255, 0}, {1, 2, 3, 77}, {1, 2, 3, 77}},
    // x = (128 * (S - D)) >> 8 = 127, -128, -50; D += (x * 200) >> 8 = 99, -100, -40.
    {"normal alpha partial", 0, ISurface::PIXEL_BITS_32, 128, {255, 0, 100, 200}, {0, 255, 200, 77},
        {99, 155, 160, 77}},
    {"normal opaque full copies whole pixels", 0, ISurface::PIXEL_BITS_24, 255, {255, 0, 100, 33}, {0, 255, 200, 77},
        {255, 0, 100, 33}},
    // D += (100 * (S - D)) >> 8 = 99, -100, -40.
    {"normal opaque partial", 0, ISurface::PIXEL_BITS_24, 100, {255, 0, 100, 33}, {0, 255, 200, 77},
        {99, 155, 160, 77}},
    // T = S * 128 / 256 = 127, 50, 5; sat(200 + 127) = 255.
    {"add alpha full", 1, ISurface::PIXEL_BITS_32, 255, {255, 100, 10, 128}, {200, 100, 0, 77}, {255, 150, 5, 77}},
    // ((128 * S) >> 8) * 200 >> 8 = 99, 39, 3.
    {"add alpha partial", 1, ISurface::PIXEL_BITS_32, 128, {255, 100, 10, 200}, {200, 100, 0, 77}, {255, 139, 3, 77}},
    {"add alpha 0 skipped", 1, ISurface::PIXEL_BITS_32, 128, {255, 100, 10, 0}, {200, 100, 0, 77}, {200, 100, 0, 77}},
    {"add opaque full", 1, ISurface::PIXEL_BITS_24, 255, {255, 100, 10, 0}, {200, 100, 0, 77}, {255, 200, 10, 77}},
    // (128 * S) >> 8 = 127, 50, 5.
    {"add opaque partial", 1, ISurface::PIXEL_BITS_24, 128, {255, 100, 10, 0}, {200, 100, 0, 77}, {255, 150, 5, 77}},
    // ((255 - S) * 128 >> 8) ^ 255 = 255, 178, 128; D * that >> 8 = 199, 69, 127.
    {"multiply alpha full", 2, ISurface::PIXEL_BITS_32, 255, {255, 100, 0, 128}, {200, 100, 255, 77},
        {199, 69, 127, 77}},
    // (((128 * (255 - S)) >> 8) * 200 >> 8) ^ 255 = 255, 195, 156; D * that >> 8 = 199, 76, 155.
    {"multiply alpha partial", 2, ISurface::PIXEL_BITS_32, 128, {255, 100, 0, 200}, {200, 100, 255, 77},
        {199, 76, 155, 77}},
    // As 0 is skipped: the formula alone would darken 200 to 199.
    {"multiply alpha 0 skipped", 2, ISurface::PIXEL_BITS_32, 255, {0, 0, 0, 0}, {200, 100, 255, 77},
        {200, 100, 255, 77}},
    {"multiply opaque full", 2, ISurface::PIXEL_BITS_24, 255, {255, 100, 0, 0}, {200, 100, 255, 77}, {199, 39, 0, 77}},
    // ((128 * (255 - S)) >> 8) ^ 255 = 255, 178, 128.
    {"multiply opaque partial", 2, ISurface::PIXEL_BITS_24, 128, {255, 100, 0, 0}, {200, 100, 255, 77},
        {199, 69, 127, 77}},
    {"colour key full copies colour only", 3, ISurface::PIXEL_BITS_32, 255, {10, 20, 30, 0}, {0, 255, 200, 77},
        {10, 20, 30, 77}},
    {"colour key pixel kept", 3, ISurface::PIXEL_BITS_32, 255, {0xFF, 0x00, 0xFF, 9}, {0, 255, 200, 77},
        {0, 255, 200, 77}},
    // D += (128 * (S - D)) >> 8 = 127, -128, -50.
    {"colour key partial", 3, ISurface::PIXEL_BITS_24, 128, {255, 0, 100, 0}, {0, 255, 200, 77}, {127, 127, 150, 77}},
    // T = S * 128 / 256 = 127, 50, 0; D + T - T * D / 256 = 200 + 127 - 99, 100 + 50 - 19, 255.
    {"screen alpha full", 4, ISurface::PIXEL_BITS_32, 255, {255, 100, 0, 128}, {200, 100, 255, 77},
        {228, 131, 255, 77}},
    // T = ((128 * S) >> 8) * 200 >> 8 = 99, 39, 0; 200 + 99 - 77, 100 + 39 - 15.
    {"screen alpha partial", 4, ISurface::PIXEL_BITS_32, 128, {255, 100, 0, 200}, {200, 100, 255, 77},
        {222, 124, 255, 77}},
    // 200 + 255 - 199 = 256 saturates; 100 + 100 - 39.
    {"screen opaque full", 4, ISurface::PIXEL_BITS_24, 255, {255, 100, 0, 0}, {200, 100, 255, 77}, {255, 161, 255, 77}},
    {"screen opaque partial", 4, ISurface::PIXEL_BITS_24, 128, {255, 100, 0, 0}, {200, 100, 255, 77},
        {228, 131, 255, 77}},
};

// Each case blits an 11x1 source onto row 1 of an 11x2 target; row 0 must keep the destination
// bytes, proving that the blit touches only its own rows.
TEST_P(BlendKernels, PixelsMatchTheFormulasWorkedByHand)
{
    for (const CCase& c : kCases) {
        CSurface target;
        CSurface source;
        // Init returns false on success.
        ASSERT_FALSE(target.Init(11, 2, ISurface::PIXEL_BITS_32, ISurface::FLAG_RENDER_TARGET));
        ASSERT_FALSE(source.Init(11, 1, c.format, 0));
        FillPixels(target, c.destination);
        FillPixels(source, c.source);
        CBlitParameters parameters;
        parameters.top = 1;
        parameters.layerMode = c.mode;
        parameters.sourceFormat = c.format;
        parameters.layerAlpha = c.layerAlpha;
        // 0x00FF00FF matches the BGRA pixel {0xFF, 0x00, 0xFF}, which the colour key case expects
        // to leave the destination as it was.
        parameters.colorKey = 0x00FF00FF;
        BlendSurface(target, source, parameters);
        for (int x = 0; x < 11; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_EQ(target.GetRow(1)[x * 4 + ch], c.expected[ch]) << c.name << " pixel " << x << " byte " << ch;
                EXPECT_EQ(target.GetRow(0)[x * 4 + ch], c.destination[ch]) << c.name << " row 0 untouched";
            }
        }
    }
}

// An 8-bit source and layer mode 5 must both leave the target unchanged; one pixel checked after
// both blits covers both cases.
TEST_P(BlendKernels, EightBitSourcesAndUnknownModesDrawNothing)
{
    CSurface target;
    CSurface grey;
    CSurface colour;
    EXPECT_FALSE(target.Init(4, 4, ISurface::PIXEL_BITS_32, ISurface::FLAG_RENDER_TARGET));
    target.Fill(0x11223344);
    EXPECT_FALSE(grey.Init(4, 4, ISurface::PIXEL_BITS_8, 0));
    grey.Fill(0xFF);
    EXPECT_FALSE(colour.Init(4, 4, ISurface::PIXEL_BITS_32, 0));
    colour.Fill(0xFFFFFFFF);
    CBlitParameters parameters;
    parameters.sourceFormat = ISurface::PIXEL_BITS_8;
    BlendSurface(target, grey, parameters);
    parameters.sourceFormat = ISurface::PIXEL_BITS_32;
    parameters.layerMode = 5;
    BlendSurface(target, colour, parameters);
    EXPECT_EQ(target.GetPixel(CPoint(2, 2)), 0x11223344u);
}

TEST_P(BlendKernels, BlitIsClippedToTheTarget)
{
    struct CPlacement {
        int left;
        int top;
        int drawn;  // pixels of the 4x4 target covered by the 3x3 source
    };
    // Placements cover full overlap, two corners, misses on either side and a partial edge. At (1,
    // -1) the source covers x 1 to 3 and rows 0 to 1, so 3 x 2 = 6 pixels are drawn.
    for (const CPlacement p : {CPlacement {0, 0, 9}, CPlacement {-2, -2, 1}, CPlacement {3, 3, 1},
             CPlacement {-3, 0, 0}, CPlacement {4, 0, 0}, CPlacement {1, -1, 6}}) {
        CSurface target;
        CSurface source;
        EXPECT_FALSE(target.Init(4, 4, ISurface::PIXEL_BITS_32, ISurface::FLAG_RENDER_TARGET));
        // A cleared target lets any non-zero pixel count as drawn, and the source colour
        // 0xFF0000FF is non-zero.
        target.Clear();
        EXPECT_FALSE(source.Init(3, 3, ISurface::PIXEL_BITS_24, 0));
        source.Fill(0xFF0000FF);
        CBlitParameters parameters;
        parameters.left = p.left;
        parameters.top = p.top;
        parameters.sourceFormat = ISurface::PIXEL_BITS_24;
        BlendSurface(target, source, parameters);
        int drawn = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                drawn += target.GetPixel(CPoint(x, y)) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(drawn, p.drawn) << p.left << "," << p.top;
    }
}

// With noise in both surfaces, a blit limited to clip rectangles must match the unclipped blit
// inside any rectangle and the untouched target outside all of them, for every mode, format and
// layer alpha.
TEST_P(BlendKernels, AClippedBlitDrawsInsideItsRectanglesWhatTheWholeBlitDraws)
{
    // Rectangles that cut the source at odd places, one reaching out of the
    // target, one missing the source.
    const CRect clip[] = {CRect(2, 1, 7, 3, RectForm::LeftTopWidthHeight),
        CRect(9, 0, 40, 5, RectForm::LeftTopWidthHeight), CRect(0, 8, 2, 2, RectForm::LeftTopWidthHeight)};
    // A fixed seed makes the noise, and so any failure, reproducible.
    std::mt19937 random(31);
    const auto noise = [&random](CSurface& surface) {
        for (int y = 0; y < surface.GetHeight(); ++y) {
            for (int i = 0; i < surface.GetPitch(); ++i)
                surface.GetRow(y)[i] = static_cast<std::uint8_t>(random());
        }
    };
    for (int mode : {0, 1, 2, 3, 4}) {
        for (ISurface::PIXEL_BITS format : {ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_32}) {
            for (int layerAlpha : {255, 130}) {
                CSurface source;
                CSurface before;
                ASSERT_FALSE(source.Init(13, 7, format, 0));
                ASSERT_FALSE(before.Init(20, 10, ISurface::PIXEL_BITS_32, 0));
                noise(source);
                noise(before);
                CSurface whole;
                CSurface clipped;
                for (CSurface* target : {&whole, &clipped}) {
                    ASSERT_FALSE(target->Init(20, 10, ISurface::PIXEL_BITS_32, 0));
                    // Both targets start from the same bytes as before, which the check also uses
                    // for pixels outside the clips.
                    std::memcpy(target->GetRow(0), before.GetRow(0), static_cast<std::size_t>(before.GetByteSize()));
                }
                CBlitParameters parameters;
                parameters.left = 1;
                // A top of -1 pushes the 13x7 source's first row above the target, so the target
                // edge and the clip rectangles both cut the blit.
                parameters.top = -1;
                parameters.layerMode = mode;
                parameters.sourceFormat = format;
                parameters.layerAlpha = layerAlpha;
                BlendSurface(whole, source, parameters);
                parameters.clip = clip;
                BlendSurface(clipped, source, parameters);
                for (int y = 0; y < 10; ++y) {
                    for (int x = 0; x < 20; ++x) {
                        const bool inside = std::any_of(
                            std::begin(clip), std::end(clip), [&](const CRect& r) { return r.Contains(x, y); });
                        EXPECT_EQ(clipped.GetPixel(CPoint(x, y)), (inside ? whole : before).GetPixel(CPoint(x, y)))
                            << "mode " << mode << " format " << format << " L " << layerAlpha << " at " << x << ","
                            << y;
                    }
                }
            }
        }
    }
}

// Seeded random composites: every kernel of the active set must give the
// bytes of the general reference kernel, at odd widths and offsets.
TEST_P(BlendKernels, RandomCompositesMatchTheGeneralReference)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The edge values 0 and 255, the values next to them, and the middle value.
    const int alphas[] = {0, 255, 1, 128, 254};
    for (int mode : {0, 1, 2, 3, 4}) {
        for (ISurface::PIXEL_BITS format : {ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_32}) {
            for (int layerAlpha : {255, 200, 1, 0}) {
                const int width = 37;
                const int height = 9;
                std::vector<std::uint8_t> source(width * height * 4);
                std::vector<std::uint8_t> destination(width * height * 4 + 4);
                // Alpha comes in runs of four pixels, so that the vector
                // kernels meet whole transparent and whole opaque blocks.
                int runAlpha = 0;
                for (std::size_t i = 0; i < source.size(); ++i) {
                    // Byte 3 of every 16 is the alpha of a four-pixel run's first pixel. In about
                    // a third of runs (-1), each pixel draws its own alpha; in the rest, all four
                    // share one.
                    if (i % 16 == 3) {
                        runAlpha = byte(random) % 3 == 0 ? -1 : alphas[byte(random) % 5];
                    }
                    const int alpha = runAlpha < 0 ? alphas[byte(random) % 5] : runAlpha;
                    // Only the alpha byte follows the run; colour bytes are random.
                    source[i] = static_cast<std::uint8_t>(i % 4 == 3 ? alpha : byte(random));
                }
                for (auto& b : destination) {
                    b = static_cast<std::uint8_t>(byte(random));
                }
                std::vector<std::uint8_t> expected = destination;
                CBlendSpan span;
                // The span starts one pixel in and is one pixel narrower, so rows start off the
                // buffer's own alignment while the last row still ends exactly at the source's
                // end.
                span.width = width - 1;
                span.height = height;
                span.sourcePitch = width * 4;
                span.destinationPitch = width * 4;
                span.layerAlpha = layerAlpha;
                span.colorKey = 0x00123456;
                span.layerMode = mode;
                span.sourceHasAlpha = format == ISurface::PIXEL_BITS_32;
                span.source = source.data() + 4;
                // BlendGeneral writes the reference into a copy of the destination, and the kernel
                // under test then writes into the original. Whole buffers are compared, so bytes
                // outside the span must match too.
                span.destination = expected.data() + 4;
                BlendGeneral(span);
                span.destination = destination.data() + 4;
                const char* name = "";
                // Picks from the set the fixture selected; name tells which kernel ran, for the
                // failure message.
                const BlendKernel kernel = FindBlendKernel(mode, format, layerAlpha, &name);
                ASSERT_NE(kernel, nullptr);
                kernel(span);
                EXPECT_EQ(destination, expected) << name << " mode " << mode << " L " << layerAlpha;
            }
        }
    }
}

// Runs the fixture with each set as its parameter and names the instantiations Reference and Simd.
INSTANTIATE_TEST_SUITE_P(BothKernelSets, BlendKernels, ::testing::Values(KernelSet::Reference, KernelSet::Simd),
    [](const ::testing::TestParamInfo<KernelSet>& info) {
        return info.param == KernelSet::Reference ? std::string("Reference") : std::string("Simd");
    });

TEST(BlendKernelTable, VectorKernelsServeTheCommonCasesAndTheSwitchSelectsTheReference)
{
    if (!HasSimdKernels()) {
        GTEST_SKIP() << "no vector kernels on this machine";
    }
    const KernelSet previous = GetKernelSet();
    const char* name = "";
    SelectKernelSet(KernelSet::Simd);
    FindBlendKernel(0, ISurface::PIXEL_BITS_32, 255, &name);
    EXPECT_STREQ(name, "BlendNormal32FullSse2");
    // The full opaque 24-bit case is served by CopyOpaque24 even with the vector set selected.
    FindBlendKernel(0, ISurface::PIXEL_BITS_24, 255, &name);
    EXPECT_STREQ(name, "CopyOpaque24");
    SelectKernelSet(KernelSet::Reference);
    FindBlendKernel(0, ISurface::PIXEL_BITS_32, 255, &name);
    EXPECT_STREQ(name, "BlendNormal32Full");
    // Restores the global choice for later tests.
    SelectKernelSet(previous);
}

TEST(CBlitRegion, IntersectsSourceAndDestinationAfterTheirClips)
{
    const CRect target(0, 0, 100, 50, RectForm::LeftTopWidthHeight);
    // The source at (-10, 40), sized 30x30, on a 100x50 target: x -10..20 is cut to 0..20, giving
    // width 20 and sourceX 10; y 40..70 is cut to 40..50, giving height 10 and sourceY 0.
    CBlitRegion region = CBlitRegion::Compute(CRect(-10, 40, 30, 30, RectForm::LeftTopWidthHeight), target);
    ASSERT_TRUE(region.valid);
    EXPECT_EQ(region.sourceX, 10);
    EXPECT_EQ(region.sourceY, 0);
    EXPECT_EQ(region.destinationX, 0);
    EXPECT_EQ(region.destinationY, 40);
    EXPECT_EQ(region.width, 20);
    EXPECT_EQ(region.height, 10);

    const CRect clip(5, 45, 2, 2, RectForm::LeftTopWidthHeight);
    // The fourth argument narrows the destination: its left 5 lies 15 past the source's left of
    // -10 and its top 45 lies 5 below 40, giving sourceX 15, sourceY 5 and width 2.
    region = CBlitRegion::Compute(CRect(-10, 40, 30, 30, RectForm::LeftTopWidthHeight), target, nullptr, &clip);
    ASSERT_TRUE(region.valid);
    EXPECT_EQ(region.sourceX, 15);
    EXPECT_EQ(region.sourceY, 5);
    EXPECT_EQ(region.width, 2);

    const CRect outside(200, 200, 5, 5, RectForm::LeftTopWidthHeight);
    EXPECT_FALSE(CBlitRegion::Compute(CRect(0, 0, 10, 10, RectForm::LeftTopWidthHeight), target, &outside).valid);
    // A source starting at x 100 on a target 100 wide covers no pixel, so the target's right edge
    // is exclusive.
    EXPECT_FALSE(CBlitRegion::Compute(CRect(100, 0, 10, 10, RectForm::LeftTopWidthHeight), target).valid);
}

}  // namespace
}  // namespace navarel
