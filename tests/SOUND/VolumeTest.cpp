/*
 * Pins the volume conversions to worked values.
 */
#include "SOUND/Volume.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navarel {
namespace {

TEST(Volume, AttenuationInHundredthsOfADecibel)
{
    // Volumes of 999 and above lose nothing, each halving costs 602, and 0 or less floors at
    // -10000.
    const struct {
        std::int32_t volume;
        std::int32_t attenuation;
    } cases[] = {
        {2000, 0}, {1000, 0}, {999, 0}, {500, -602}, {250, -1204}, {100, -2000}, {1, -6000}, {0, -10000}, {-5, -10000}};
    for (const auto& c : cases) {
        EXPECT_EQ(AttenuationFromVolume(c.volume), c.attenuation) << c.volume;
    }
}

TEST(Volume, GainOfAnAttenuation)
{
    EXPECT_EQ(GainFromAttenuation(0), 1.0f);
    EXPECT_FLOAT_EQ(GainFromAttenuation(-602), static_cast<float>(std::pow(10.0, -0.301)));
    EXPECT_FLOAT_EQ(GainFromAttenuation(-2000), 0.1f);
    EXPECT_EQ(GainFromAttenuation(-10000), 0.0f);
}

TEST(Volume, PlayerVolumeIsTheProductPerMille)
{
    EXPECT_EQ(ScaleVolume(500, 500), 250);
    // 999 * 999 / 1000 is 998.001, which is cut to 998. Negative values pass through unchanged.
    EXPECT_EQ(ScaleVolume(999, 999), 998);
    EXPECT_EQ(ScaleVolume(1000, 1000), 1000);
    EXPECT_EQ(ScaleVolume(-10, 1000), -10);
}

}  // namespace
}  // namespace navarel
