/*
 * Tests of the easing curves and their use by TTween. Ease(index, t, b, c, d) is checked point by
 * point against a text table, indices outside the table must fall back to linear, FindEase must
 * map each curve name to its index, and an int tween driven by Update must follow the curve chosen
 * with SetEase.
 */
#include "DISPLAY/Easing.h"
#include "DISPLAY/TTween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace navarel {
namespace {

// The expected values come from make_easing_table.py, an independent
// double-precision transcription of the published easing equations. The
// engine's curves use single-precision constants (pi, the back overshoot,
// the elastic periods, the bounce boundaries), so they may differ from it by
// a few millionths of the change, far below a whole unit.
TEST(Easing, EveryCurveMatchesThePublishedEquations)
{
    // NAVAREL_TEST_DATA is a string macro that is pasted in front of the relative path.
    std::ifstream table(NAVAREL_TEST_DATA "/DISPLAY/easing_table.txt");
    ASSERT_TRUE(table) << "missing easing_table.txt";
    std::map<int, int> pointsPerCurve;
    std::string line;
    while (std::getline(table, line)) {
        // Blank lines and lines starting with # are skipped.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int index = 0;
        double t = 0;
        double d = 0;
        double b = 0;
        double c = 0;
        double expected = 0;
        // Each row holds index, t, d, b, c and the expected value; note that Ease takes them in
        // the order t, b, c, d.
        ASSERT_TRUE(fields >> index >> t >> d >> b >> c >> expected) << line;
        // The tolerance scales with the change: for c = 100 it is 0.001, and for c = 0 the value
        // must match exactly.
        const double tolerance = 1e-5 * std::abs(c);
        EXPECT_NEAR(Ease(index, t, b, c, d), expected, tolerance) << "curve " << index << " at " << line;
        ++pointsPerCurve[index];
    }
    // The table must hold 32 curves with 52 points each.
    ASSERT_EQ(pointsPerCurve.size(), 32U);
    for (const auto& [index, points] : pointsPerCurve) {
        EXPECT_EQ(points, 52) << "curve " << index;
    }
}

TEST(Easing, IndicesOutsideTheTableAreLinear)
{
    for (const int index : {-1, 32, 1000}) {
        // Linear is b + c * t / d = 10 + 100 * 250 / 1000 = 35.
        EXPECT_DOUBLE_EQ(Ease(index, 250, 10, 100, 1000), 35.0) << index;
    }
}

TEST(Easing, NamesGiveTheirIndicesInTableOrder)
{
    const std::vector<std::string> names = {"easein_quad", "easeout_quad", "easeinout_quad", "easein_cubic",
        "easeout_cubic", "easeinout_cubic", "easein_quart", "easeout_quart", "easeinout_quart", "easein_quint",
        "easeout_quint", "easeinout_quint", "easein_expo", "easeout_expo", "easeinout_expo", "easein_circ",
        "easeout_circ", "easeinout_circ", "easein_sine", "easeout_sine", "easeinout_sine", "easein_back",
        "easeout_back", "easeinout_back", "easein_elastic", "easeout_elastic", "easeinout_elastic", "easein_bounce",
        "easeout_bounce", "easeinout_bounce"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names start at index 1, so the name at position i maps to i + 1.
        EXPECT_EQ(FindEase(names[i]), static_cast<int>(i) + 1) << names[i];
    }
    // Lookup is exact: case-sensitive, no trimming, and "linear" has no name.
    for (const char* unknown : {"", "linear", "none", "EASEIN_QUAD", "easein_quad "}) {
        EXPECT_FALSE(FindEase(unknown).has_value()) << unknown;
    }
}

TEST(Easing, BounceOutFromZeroToHundredGivesSevenAtATenth)
{
    int value = -1;
    TTween<int> tween([&value](int v) { value = v; }, 0, 100, 1000, 0);
    tween.SetEase(*FindEase("easeout_bounce"));
    // The first Update gives 0; the next one, 100 later, is a tenth of the 1000 duration.
    EXPECT_FALSE(tween.Update(5000));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(tween.Update(5100));
    // The first bounce segment gives 7.5625 × 0.1² ≈ 0.0756 of the change, about 7.56, which the
    // int tween stores as 7.
    EXPECT_EQ(value, 7);
    // Update returns true once the whole duration has passed, and the value lands exactly on the
    // end value.
    EXPECT_TRUE(tween.Update(6000));
    EXPECT_EQ(value, 100);
}

}  // namespace
}  // namespace navarel
