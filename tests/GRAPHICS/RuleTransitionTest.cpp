/*
 * Checks the free functions of the rule transition. MakeRuleAlphaTable maps each of the 256 rule
 * values to an alpha from a progress and a vagueness. ApplyRuleAlpha writes those alphas into
 * 8-bit bytes or the top byte of 32-bit pixels. BlendRuleTransition blends a capture over a target
 * inside given rectangles; each blend test checks its bytes with both kernel sets against one
 * formula, then restores the kernel set it found. TileSurface repeats a picture across a larger
 * surface.
 */
#include "GRAPHICS/RuleTransition.h"

#include "DISPLAY/CPoint.h"
#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace navarel {
namespace {

TEST(RuleTransition, WithoutVaguenessAPixelTurnsOnceTheProgressReachesItsRuleValue)
{
    for (const int progress : {-1, 0, 100, 254, 255}) {
        // Progress -1 makes every alpha 0, and 255 makes every alpha 255.
        const CRuleAlphaTable table = MakeRuleAlphaTable(progress, 0);
        for (int value = 0; value < 256; ++value)
            EXPECT_EQ(table[static_cast<std::size_t>(value)], value <= progress ? 255 : 0) << progress << " " << value;
    }
}

TEST(RuleTransition, VaguenessGivesARampTwiceItsWidth)
{
    // low = 63, high = 191: floor((191 - B) * 256 / 128) between them.
    const CRuleAlphaTable table = MakeRuleAlphaTable(127, 64);
    // low is 127 - 64 and high is 127 + 64. For value 100, (191 - 100) * 256 / 128 gives 182.
    const std::pair<int, int> cases[] = {
        {0, 255}, {63, 255}, {64, 254}, {100, 182}, {127, 128}, {190, 2}, {191, 0}, {255, 0}};
    for (const auto& [value, alpha] : cases)
        EXPECT_EQ(table[static_cast<std::size_t>(value)], alpha) << value;
}

TEST(RuleTransition, TheProgressRangeRunsFromAllOldToAllNew)
{
    const int vagueness = 30;
    // At -30 the ramp ends at 0, where (0 - 0) * 256 / 60 is 0. At 285 the ramp starts at 255, so
    // every value is at or below it.
    const CRuleAlphaTable start = MakeRuleAlphaTable(-vagueness, vagueness);
    const CRuleAlphaTable end = MakeRuleAlphaTable(255 + vagueness, vagueness);
    for (int value = 0; value < 256; ++value) {
        EXPECT_EQ(start[static_cast<std::size_t>(value)], 0) << value;
        EXPECT_EQ(end[static_cast<std::size_t>(value)], 255) << value;
    }
}

TEST(RuleTransition, AlphaGoesIntoEightBitBytesOrTheAlphaOfFourByteOnes)
{
    CSurface rule;
    ASSERT_FALSE(rule.Init(3, 2, ISurface::PIXEL_BITS_8, 0));
    const std::uint8_t values[] = {0, 50, 100, 150, 200, 250};
    for (int y = 0; y < 2; ++y)
        std::copy(values + y * 3, values + y * 3 + 3, rule.GetRow(y));
    const CRuleAlphaTable table = MakeRuleAlphaTable(100, 0);

    CSurface grey;
    ASSERT_FALSE(grey.Init(3, 2, ISurface::PIXEL_BITS_8, 0));
    // Values 0, 50 and 100 are at or below the hard edge at 100 and get 255; 150, 200 and 250 get
    // 0.
    ApplyRuleAlpha(table, rule, grey);
    EXPECT_EQ(grey.GetRow(0)[2], 255);
    EXPECT_EQ(grey.GetRow(1)[0], 0);

    CSurface colour;
    ASSERT_FALSE(colour.Init(3, 2, ISurface::PIXEL_BITS_32, 0));
    colour.Fill(0x00112233u);
    ApplyRuleAlpha(table, rule, colour);
    // Only the top byte changes; the colour 0x112233 is kept.
    EXPECT_EQ(colour.GetPixel(CPoint(1, 0)), 0xFF112233u);
    EXPECT_EQ(colour.GetPixel(CPoint(0, 1)), 0x00112233u);
}

TEST(RuleTransition, TheCaptureIsDrawnWithTheRuleAlphasOnBothKernelSets)
{
    // Random pixels (seeded), a soft edge through the middle of the rule
    // values, a target wider than the capture; every pixel is checked
    // against D += ((S - D) * alpha) >> 8 where alpha is not 0.
    constexpr int Width = 37;
    constexpr int Height = 5;
    std::mt19937 random(7);
    const auto fill = [&random](CSurface& surface) {
        for (int y = 0; y < surface.GetHeight(); ++y) {
            std::uint8_t* row = surface.GetRow(y);
            for (int i = 0; i < surface.GetPitch(); ++i)
                row[i] = static_cast<std::uint8_t>(random());
        }
    };
    CSurface rule;
    CSurface capture;
    CSurface screen;
    ASSERT_FALSE(rule.Init(Width, Height, ISurface::PIXEL_BITS_8, 0));
    ASSERT_FALSE(capture.Init(Width, Height, ISurface::PIXEL_BITS_24, 0));
    // The target is 3 pixels wider than the rule and capture. Those columns must stay as the
    // screen had them, because their alpha is taken as 0.
    ASSERT_FALSE(screen.Init(Width + 3, Height, ISurface::PIXEL_BITS_32, 0));
    fill(rule);
    fill(capture);
    fill(screen);
    const CRuleAlphaTable table = MakeRuleAlphaTable(128, 40);
    const KernelSet previous = GetKernelSet();
    for (const KernelSet set : {KernelSet::Reference, KernelSet::Simd}) {
        SelectKernelSet(set);
        CSurface target;
        ASSERT_FALSE(target.Init(Width + 3, Height, ISurface::PIXEL_BITS_32, 0));
        std::copy(screen.GetRow(0), screen.GetRow(0) + screen.GetByteSize(), target.GetRow(0));
        std::vector<std::uint8_t> row;
        const CRect whole(0, 0, Width + 3, Height, RectForm::LeftTopWidthHeight);
        BlendRuleTransition(
            table, rule, capture, target, std::span<const CRect>(&whole, 1), RuleRegions::AnyAlpha, row);
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width + 3; ++x) {
                // The capture is read with 4 bytes a pixel, like the screen, and its fourth byte
                // is never blended. The cast to uint8 wraps the sum, as the kernels do.
                const int alpha = x < Width ? table[rule.GetRow(y)[x]] : 0;
                for (int channel = 0; channel < 4; ++channel) {
                    const int d = screen.GetRow(y)[x * 4 + channel];
                    int expected = d;
                    if (alpha != 0 && channel < 3) {
                        const int s = capture.GetRow(y)[x * 4 + channel];
                        expected = static_cast<std::uint8_t>(d + (((s - d) * alpha) >> 8));
                    }
                    ASSERT_EQ(target.GetRow(y)[x * 4 + channel], expected)
                        << (set == KernelSet::Simd ? "simd " : "reference ") << x << "," << y << " " << channel;
                }
            }
        }
    }
    SelectKernelSet(previous);
}

TEST(RuleTransition, OpaqueRegionsGiveThePixelsOfTheBlendAtFullAlpha)
{
    // Every pair of capture and screen bytes meets once, at alpha 255:
    // D + (((S - D) * 255) >> 8) is S where S <= D and S - 1 above it.
    constexpr int Size = 256;
    CSurface rule;
    CSurface capture;
    CSurface screen;
    ASSERT_FALSE(rule.Init(Size, Size, ISurface::PIXEL_BITS_8, 0));
    ASSERT_FALSE(capture.Init(Size, Size, ISurface::PIXEL_BITS_24, 0));
    ASSERT_FALSE(screen.Init(Size, Size, ISurface::PIXEL_BITS_32, 0));
    // Every rule value is 0, and the table for progress 0 gives value 0 alpha 255, so every pixel
    // is blended at full alpha.
    rule.Clear();
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const std::uint8_t source[4] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(y)};
            const std::uint8_t destination[4] = {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x),
                static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(x)};
            std::copy(source, source + 4, capture.GetRow(y) + x * 4);
            std::copy(destination, destination + 4, screen.GetRow(y) + x * 4);
        }
    }
    // Odd edges, so that the vector rows run their tails.
    const CRect regions[] = {
        CRect(0, 0, 131, Size, RectForm::LeftTopWidthHeight), CRect(131, 0, 125, Size, RectForm::LeftTopWidthHeight)};
    const KernelSet previous = GetKernelSet();
    for (const KernelSet set : {KernelSet::Reference, KernelSet::Simd}) {
        for (const RuleRegions kind : {RuleRegions::AnyAlpha, RuleRegions::Opaque}) {
            SelectKernelSet(set);
            CSurface target;
            ASSERT_FALSE(target.Init(Size, Size, ISurface::PIXEL_BITS_32, 0));
            std::copy(screen.GetRow(0), screen.GetRow(0) + screen.GetByteSize(), target.GetRow(0));
            std::vector<std::uint8_t> row;
            BlendRuleTransition(MakeRuleAlphaTable(0, 0), rule, capture, target, regions, kind, row);
            for (int y = 0; y < Size; ++y) {
                for (int x = 0; x < Size * 4; ++x) {
                    const int s = capture.GetRow(y)[x];
                    const int d = screen.GetRow(y)[x];
                    // For S 10 and D 20, 20 + (-2550 >> 8) gives 10. For S 20 and D 10, 10 + (2550
                    // >> 8) gives 19, that is S - 1.
                    const int expected = x % 4 == 3 ? d : (s <= d ? s : s - 1);
                    ASSERT_EQ(target.GetRow(y)[x], expected)
                        << (set == KernelSet::Simd ? "simd " : "reference ")
                        << (kind == RuleRegions::Opaque ? "opaque " : "any ") << x / 4 << "," << y << " " << x % 4;
                }
            }
        }
    }
    SelectKernelSet(previous);
}

TEST(RuleTransition, OnlyThePixelsInsideTheRegionsAreBlended)
{
    // Every alpha 255: a blended pixel of the white capture over the black
    // screen is 254 in each colour, any other stays 0.
    CSurface rule;
    CSurface capture;
    CSurface target;
    ASSERT_FALSE(rule.Init(20, 6, ISurface::PIXEL_BITS_8, 0));
    ASSERT_FALSE(capture.Init(20, 6, ISurface::PIXEL_BITS_24, 0));
    ASSERT_FALSE(target.Init(20, 6, ISurface::PIXEL_BITS_32, 0));
    rule.Clear();
    capture.Fill(0xFFFFFFFFu);
    const std::vector<CRect> regions = {CRect(1, 0, 5, 2, RectForm::LeftTopWidthHeight),
        CRect(15, 3, 9, 9, RectForm::LeftTopWidthHeight), CRect(0, 5, 1, 1, RectForm::LeftTopWidthHeight)};
    const KernelSet previous = GetKernelSet();
    for (const KernelSet set : {KernelSet::Reference, KernelSet::Simd}) {
        SelectKernelSet(set);
        target.Clear();
        std::vector<std::uint8_t> row;
        BlendRuleTransition(MakeRuleAlphaTable(0, 0), rule, capture, target, regions, RuleRegions::AnyAlpha, row);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inside =
                    std::any_of(regions.begin(), regions.end(), [&](const CRect& r) { return r.Contains(x, y); });
                EXPECT_EQ(target.GetPixel(CPoint(x, y)), inside ? 0x00FEFEFEu : 0u)
                    << (set == KernelSet::Simd ? "simd " : "reference ") << x << "," << y;
            }
        }
    }
    SelectKernelSet(previous);
}

TEST(RuleTransition, TilingRepeatsThePictureFromTheTopLeft)
{
    CSurface tile;
    ASSERT_FALSE(tile.Init(2, 2, ISurface::PIXEL_BITS_8, 0));
    tile.GetRow(0)[0] = 1;
    tile.GetRow(0)[1] = 2;
    tile.GetRow(1)[0] = 3;
    tile.GetRow(1)[1] = 4;
    CSurface screen;
    ASSERT_FALSE(screen.Init(5, 3, ISurface::PIXEL_BITS_8, 0));
    TileSurface(tile, screen);
    // The 2 by 2 picture starts at the top-left and repeats, cut short at the right column and the
    // bottom row.
    const std::uint8_t expected[3][5] = {{1, 2, 1, 2, 1}, {3, 4, 3, 4, 3}, {1, 2, 1, 2, 1}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(screen.GetRow(y)[x], expected[y][x]) << x << "," << y;
    }
}

}  // namespace
}  // namespace navarel
