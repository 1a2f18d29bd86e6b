#include "GRAPHICS/ScaleSurface.h"

#include "DISPLAY/CPoint.h"
#include "GRAPHICS/CSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace navarel {
namespace {

using CPixel = std::array<std::uint8_t, 4>;

void FillRow(CSurface& surface, const std::vector<CPixel>& pixels)
{
    ASSERT_FALSE(surface.Init(static_cast<int>(pixels.size()), 1, ISurface::PIXEL_BITS_32, 0));
    for (std::size_t x = 0; x < pixels.size(); ++x)
        std::copy(pixels[x].begin(), pixels[x].end(), surface.GetRow(0) + 4 * x);
}

std::vector<CPixel> Scale(const std::vector<CPixel>& source, int width)
{
    CSurface from;
    FillRow(from, source);
    CSurface to;
    EXPECT_FALSE(to.Init(width, 1, ISurface::PIXEL_BITS_32, 0));
    to.Clear();
    ScaleSurface(from, {0, 0, static_cast<double>(source.size()), 1}, to, {0, 0, width, 1});
    std::vector<CPixel> result(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        std::copy_n(to.GetRow(0) + 4 * x, 4, result[static_cast<std::size_t>(x)].begin());
    return result;
}

// The expected pixels follow the fixed-point walk by hand: the step is
// trunc(source * 65535 / destination), each column reads the pixel u >> 16
// and its right neighbour with weight (u >> 8) & 255, and each channel is
// a + floor((b - a) * weight / 256).
TEST(ScaleSurface, EnlargementInterpolatesEachChannelAndRoundsDown)
{
    // Step 32767: u = 0, 32767, 65534, 98301; weights 0, 127, 255, 127 of
    // pixels 0, 0, 0 and 1 (whose neighbour is itself).
    const std::vector<CPixel> expected = {{0, 200, 10, 255}, {99, 100, 10, 255}, {199, 0, 10, 255}, {200, 0, 10, 255}};
    EXPECT_EQ(Scale({{0, 200, 10, 255}, {200, 0, 10, 255}}, 4), expected);
}

TEST(ScaleSurface, SmallReductionIsOneBilinearPass)
{
    // Step 87380: u = 0, 87380, 174760 read pixels 0, 1, 2 with weights 0,
    // 85, 170: 60 + floor(60 * 85 / 256) = 79, 120 + floor(120 * 170 / 256) = 199.
    const std::vector<CPixel> expected = {{0, 0, 0, 0}, {79, 0, 0, 0}, {199, 0, 0, 0}};
    EXPECT_EQ(Scale({{0, 0, 0, 0}, {60, 0, 0, 0}, {120, 0, 0, 0}, {240, 0, 0, 0}}, 3), expected);
}

TEST(ScaleSurface, ReductionByMoreThanHalfGoesThroughAHalfSizeSurface)
{
    // 8 to 4 (step 131070, weights 255): 0, 10 + 9, 30 + 9, 50 + 9; then 4
    // to 2: 0 and 19 + floor(20 * 255 / 256) = 38. One pass from 8 to 2
    // would give 39 for the second pixel.
    std::vector<CPixel> source;
    for (std::uint8_t value = 0; value < 80; value += 10)
        source.push_back({value, 0, 0, 0});
    const std::vector<CPixel> expected = {{0, 0, 0, 0}, {38, 0, 0, 0}};
    EXPECT_EQ(Scale(source, 2), expected);
}

TEST(ScaleSurface, EmptyRectanglesChangeNothing)
{
    CSurface from;
    FillRow(from, {{9, 9, 9, 9}});
    CSurface to;
    ASSERT_FALSE(to.Init(2, 1, ISurface::PIXEL_BITS_32, 0));
    to.Clear();
    ScaleSurface(from, {0, 0, 0, 1}, to, {0, 0, 2, 1});
    ScaleSurface(from, {0, 0, 1, 1}, to, {0, 0, 0, 1});
    EXPECT_EQ(to.GetPixel(CPoint(0, 0)), 0u);
    EXPECT_EQ(to.GetPixel(CPoint(1, 0)), 0u);
}

}  // namespace
}  // namespace navarel
