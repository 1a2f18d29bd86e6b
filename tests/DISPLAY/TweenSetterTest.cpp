/*
 * Checks the mapping from script property names to tween properties. Each name converts its script
 * value into the integer a tween drives, and the setter built for it writes only that property of
 * a display object. The setter does not keep its target alive, so a tween can go on updating to
 * its end after the object is destroyed.
 */
#include "DISPLAY/TweenSetter.h"
#include "DISPLAY/CDisplayObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace navarel {
namespace {

TEST(TweenSetter, EachScriptNameDrivesItsProperty)
{
    struct CCase {
        const char* name;
        const char* scriptValue;
        int tweenValue;
        std::function<int(const IDisplayObject&)> read;
    };
    const CCase cases[] = {
        {"left", "-40", -40, [](const IDisplayObject& o) { return o.GetLeft(); }},
        {"top", "25", 25, [](const IDisplayObject& o) { return o.GetTop(); }},
        {"alpha", "128", 128, [](const IDisplayObject& o) { return o.GetAlpha(); }},
        {"xscale", "150", 98304, [](const IDisplayObject& o) { return o.GetXScale(); }},
        {"yscale", "50", 32768, [](const IDisplayObject& o) { return o.GetYScale(); }},
        {"rotate", "90", 90, [](const IDisplayObject& o) { return o.GetRotate(); }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto property = FindTweenProperty(c.name);
        ASSERT_TRUE(property.has_value());
        // For xscale and yscale, the values convert as percent × 65536 / 100, so 150 gives 98304
        // and 50 gives 32768; the other names pass the number through.
        const int value = TweenValueFromScript(*property, c.scriptValue);
        EXPECT_EQ(value, c.tweenValue);
        auto object = std::make_shared<CDisplayObject>();
        // A default object serves as the reference for every property the setter must leave alone.
        const CDisplayObject untouched;
        MakeTweenSetter(object, *property)(value);
        EXPECT_EQ(c.read(*object), c.tweenValue);
        // No other property moved.
        for (const CCase& other : cases) {
            if (&other != &c) {
                EXPECT_EQ(other.read(*object), other.read(untouched)) << other.name;
            }
        }
    }
    // Lookup is case-sensitive and limited to the six names above; other layer property names are
    // rejected.
    for (const char* unknown : {"", "Left", "anchorx", "entireleft"}) {
        EXPECT_FALSE(FindTweenProperty(unknown).has_value()) << unknown;
    }
}

TEST(TweenSetter, ATweenDoesNotKeepItsTargetAlive)
{
    auto object = std::make_shared<CDisplayObject>();
    // Left runs from 0 to 100 over 100 with no delay, so the update at 50 writes 50.
    TTween<int> tween(MakeTweenSetter(object, TweenProperty::Left), 0, 100, 100, 0);
    EXPECT_FALSE(tween.Update(0));
    EXPECT_FALSE(tween.Update(50));
    EXPECT_EQ(object->GetLeft(), 50);
    const std::weak_ptr<CDisplayObject> watch = object;
    // The setter holds no strong reference, so resetting the only shared pointer destroys the
    // object.
    object.reset();
    EXPECT_TRUE(watch.expired());
    // With its target gone, the tween still ends at its end time.
    EXPECT_TRUE(tween.Update(100));
}

}  // namespace
}  // namespace navarel
