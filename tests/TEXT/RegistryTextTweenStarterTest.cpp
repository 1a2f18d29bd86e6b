#include "DISPLAY/CTweenRegistry.h"
#include "TEXT/CRegistryTextTweenStarter.h"

#include <gtest/gtest.h>

#include <vector>

namespace navarel {
namespace {

TEST(RegistryTextTweenStarter, TextTweensRunInTheRegistryAndAPulseRunsOutAtItsStart)
{
    CTweenRegistry registry;
    CRegistryTextTweenStarter starter(registry);

    std::vector<int> fade;
    const int fadeId = starter.StartIntegerTween([&](int value) { fade.push_back(value); }, 0, 100, 100, 0, 0, 0);
    ASSERT_NE(fadeId, 0);
    registry.UpdateTweens(1000);
    registry.UpdateTweens(1050);
    registry.UpdateTweens(1100);
    EXPECT_EQ(fade, (std::vector<int> {0, 50, 100}));
    registry.UpdateTweens(1150);
    EXPECT_FALSE(registry.IsTweenRunning(fadeId));

    // A link pulses back and forth for ever until told to run out; it then
    // ends where it started, whichever way it was going.
    for (const std::uint32_t stopAt : {1250u, 1350u}) {
        int last = -1;
        const int pulseId = starter.StartIntegerTween([&](int value) { last = value; }, 0, 10, 100, 0, 0, -1);
        registry.UpdateTweens(1200);
        registry.UpdateTweens(stopAt);
        starter.RunOutPingPong(pulseId);
        for (std::uint32_t now = stopAt + 50; now <= stopAt + 400; now += 50)
            registry.UpdateTweens(now);
        EXPECT_FALSE(registry.IsTweenRunning(pulseId)) << stopAt;
        EXPECT_EQ(last, 0) << stopAt;
    }
    starter.RunOutPingPong(12345);
}

}  // namespace
}  // namespace navarel
