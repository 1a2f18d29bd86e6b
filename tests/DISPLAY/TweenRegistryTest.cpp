/*
 * Tests the tween registry. It hands out increasing ids from 1, advances registered tweens by
 * clock time, and also acts as the tween control that layer nodes query. Each UpdateTweens call
 * advances tweens in id order, and those that end are deleted within that same call. Stopped and
 * finished tweens still count as running until the next advance, and a tween registered from
 * inside a completion first advances in the following call. Constructing a registry, or getting
 * the shared instance, installs it as the global tween control; destroying it clears that control.
 */
#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CTweenQueue.h"
#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/TTween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

// Builds a 0 to 100 int tween whose setter and completion append name-tagged entries; log is
// captured by reference and must outlive the tween.
std::unique_ptr<TTween<int>> MakeTween(std::vector<std::string>& log, const std::string& name, int duration)
{
    auto tween = std::make_unique<TTween<int>>(
        [&log, name](int v) { log.push_back(name + ":" + std::to_string(v)); }, 0, 100, duration, 0);
    tween->SetCompletion([&log, name] { log.push_back("done " + name); });
    return tween;
}

TEST(TweenRegistry, AdvancesInIdOrderAndDeletesEndedTweensInTheSameAdvance)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    const int a = registry.RegisterTween(MakeTween(log, "a", 100));
    const int b = registry.RegisterTween(MakeTween(log, "b", 50));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Both tweens start at clock 0; at 50, b (duration 50) reaches 100 and is deleted in that
    // advance, while a is halfway.
    registry.UpdateTweens(0);
    registry.UpdateTweens(50);
    EXPECT_FALSE(registry.IsTweenRunning(b));
    EXPECT_TRUE(registry.IsTweenRunning(a));
    registry.UpdateTweens(100);
    // a:50 comes before b:100 because a has the lower id, and done b follows b's last value at
    // once.
    EXPECT_EQ(log, (std::vector<std::string> {"a:0", "b:0", "a:50", "b:100", "done b", "a:100", "done a"}));
    EXPECT_EQ(registry.GetCount(), 0U);
}

TEST(TweenRegistry, TweensRegisteredDuringAnAdvanceJoinAtItsEnd)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    int late = 0;
    auto first = MakeTween(log, "first", 10);
    // This completion runs inside UpdateTweens(10); the new id already reports running though it
    // is not advanced in that pass.
    first->SetCompletion([&] {
        late = registry.RegisterTween(MakeTween(log, "late", 100));
        EXPECT_TRUE(registry.IsTweenRunning(late));
    });
    registry.RegisterTween(std::move(first));
    registry.RegisterTween(MakeTween(log, "second", 100));

    registry.UpdateTweens(0);
    registry.UpdateTweens(10);
    EXPECT_EQ(log, (std::vector<std::string> {"first:0", "second:0", "first:100", "second:10"}))
        << "the late tween waits for the next advance, though its id is the highest";
    // Id 3 follows the two ids already handed out.
    EXPECT_EQ(late, 3);
    EXPECT_TRUE(registry.IsTweenRunning(late));
    registry.UpdateTweens(20);
    // late begins its play at the clock of its first advance, 20, so it sets 0.
    EXPECT_EQ(log.back(), "late:0");
}

TEST(TweenRegistry, StoppedAndFinishedTweensLeaveAtTheNextAdvance)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    const int stopped = registry.RegisterTween(MakeTween(log, "stopped", 100));
    const int finished = registry.RegisterTween(MakeTween(log, "finished", 100));
    registry.UpdateTweens(0);
    // Both requests are only recorded, so both ids still report running until the next advance.
    registry.StopTween(stopped);
    registry.FinishTween(finished);
    EXPECT_TRUE(registry.IsTweenRunning(stopped));
    EXPECT_TRUE(registry.IsTweenRunning(finished));
    registry.UpdateTweens(17);
    EXPECT_FALSE(registry.IsTweenRunning(stopped));
    EXPECT_FALSE(registry.IsTweenRunning(finished));
    // The finished tween jumps to 100 and completes; the stopped one sets nothing more and never
    // completes.
    EXPECT_EQ(log, (std::vector<std::string> {"stopped:0", "finished:0", "finished:100", "done finished"}));
    // Unknown ids are ignored.
    registry.StopTween(stopped);
    registry.FinishTween(12345);
}

TEST(TweenRegistry, FinishReachesATweenStillPending)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    int pending = 0;
    auto trigger = MakeTween(log, "trigger", 10);
    trigger->SetCompletion([&] {
        pending = registry.RegisterTween(MakeTween(log, "pending", 100));
        // Finishing a tween registered during this same advance runs it to its end at once, before
        // its first update.
        registry.FinishTween(pending);
    });
    registry.RegisterTween(std::move(trigger));
    registry.UpdateTweens(0);
    registry.UpdateTweens(10);
    EXPECT_EQ(log, (std::vector<std::string> {"trigger:0", "trigger:100", "pending:100", "done pending"}));
    registry.UpdateTweens(20);
    EXPECT_FALSE(registry.IsTweenRunning(pending));
}

TEST(TweenRegistry, GetIntTweenAnswersOnlyIntegerTweens)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    const int single = registry.RegisterTween(MakeTween(log, "single", 100));
    // A queue registers like any tween but is not an int tween, so GetIntTween returns null for
    // it, as it does for an id never issued.
    const int queue = registry.RegisterTween(std::make_unique<CTweenQueue>());
    ASSERT_NE(registry.GetIntTween(single), nullptr);
    EXPECT_EQ(registry.GetIntTween(single)->GetTo(), 100);
    EXPECT_EQ(registry.GetIntTween(queue), nullptr);
    EXPECT_EQ(registry.GetIntTween(99), nullptr);
}

TEST(TweenRegistry, DeleteAllTweensEndsNothing)
{
    CTweenRegistry registry;
    std::vector<std::string> log;
    registry.RegisterTween(MakeTween(log, "a", 100));
    registry.RegisterTween(MakeTween(log, "b", 100));
    // Tweens are discarded without calling any setter or completion.
    registry.DeleteAllTweens();
    registry.UpdateTweens(0);
    EXPECT_EQ(registry.GetCount(), 0U);
    EXPECT_TRUE(log.empty());
}

TEST(TweenRegistry, LayerNodesReachItThroughTheTweenControl)
{
    // Constructing the registry installs it as the tween control, so the immediate node below
    // reaches it.
    auto registry = std::make_unique<CTweenRegistry>();
    EXPECT_EQ(GetTweenControl(), registry.get());
    auto object = std::make_shared<CDisplayObject>();
    CNavarelLayer node(object, CNavarelLayer::Staging::Immediate);
    const int id = registry->RegisterTween(
        std::make_unique<TTween<int>>([&object](int v) { object->SetLeft(v); }, 0, 300, 1000, 0));
    node.AddTween(id);
    registry->UpdateTweens(0);
    // Halfway through the 1000 duration of a 0 to 300 tween, the setter writes 150.
    registry->UpdateTweens(500);
    EXPECT_EQ(object->GetLeft(), 150);
    EXPECT_TRUE(node.IsBusy());
    // The node forwards finish to the registry, which sets the end value at once; deletion waits
    // for the next advance.
    node.FinishTweens();
    EXPECT_EQ(object->GetLeft(), 300);
    registry->UpdateTweens(517);
    EXPECT_FALSE(registry->IsTweenRunning(id));
    registry.reset();
    EXPECT_EQ(GetTweenControl(), nullptr);
}

TEST(TweenRegistry, TheProcessInstanceIsCreatedOnceAndDeleted)
{
    // GetInstance creates the shared registry once and installs it; DeleteInstance destroys it and
    // clears the control.
    CTweenRegistry& instance = CTweenRegistry::GetInstance();
    EXPECT_EQ(&CTweenRegistry::GetInstance(), &instance);
    EXPECT_EQ(GetTweenControl(), &instance);
    CTweenRegistry::DeleteInstance();
    EXPECT_EQ(GetTweenControl(), nullptr);
}

}  // namespace
}  // namespace navarel
