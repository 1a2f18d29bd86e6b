/*
 * Runs scripts through the engine to check the anime and animedel tags. Frames from mode=init and
 * mode=add become timeline entries keyed by time on the animation layer in the back state, and
 * mode=end adds a null entry at its time marking the loop. Each tag is also kept in that layer's
 * save recipe. Every failing tag must report one message, leaving no layer, surface use or extra
 * recipe entry behind.
 */
#include "LayerTestSupport.h"

#include "DISPLAY/CAnimationLayer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "SAVE/CSaveData.h"

#include <string>

namespace navarel::test {
namespace {

using AnimationTags = LayerEngineTest;

// The animation of a layer id in the back state, or null.
CAnimationLayer* Animation(CGraphicContext& graphics, const std::string& id)
{
    // Looks the id up in the back state; a missing id, or a holder that is not an animation, gives
    // null.
    CProgressiveDisplayObjectSet* node = graphics.GetRoot()->GetChild(id);
    return node ? dynamic_cast<CAnimationLayer*>(node->GetBackHolder()) : nullptr;
}

TEST_F(AnimationTags, FramesJoinTheTimelineAndTheRecipe)
{
    Write("main.iet",
        "[lyc id=1 file=bg]\n"
        "[anime id=1 mode=init file=arrow left=5]\n"
        "[anime id=1 mode=add file=stripes time=100]\n"
        "[anime id=1 mode=add file=ring mask=mask_small time=200]\n"
        "[anime id=1 mode=end time=300]\n[stop]\n");
    Start();
    RunToEnd(2);
    CAnimationLayer* animation = Animation(Graphics(), "1");
    ASSERT_NE(animation, nullptr);
    const CAnimationLayer::CTimeline& timeline = animation->GetTimeline();
    ASSERT_EQ(timeline.size(), 4u);
    // The init frame sits at time 0 and keeps its left=5.
    EXPECT_EQ(timeline.at(0)->GetLeft(), 5);
    EXPECT_EQ(timeline.at(0)->GetAnchorX(), 20) << "anchored at the centre";
    EXPECT_EQ(timeline.at(300), nullptr) << "the loop marker";
    // The recipe holds four entries, and its first is an anime tag.
    const auto& recipe = Engine().GetSaveData().GetLayerRecipes().at("1");
    ASSERT_EQ(recipe.size(), 4u);
    EXPECT_EQ(recipe[0].GetName(), "anime");
    // The mask of another size is not taken and its use goes back at once.
    EXPECT_FALSE(Graphics().GetSurfaceManager().GetInUse().contains("mask_small"));

    // Running animedel directly must return false and remove both the layer and its recipe.
    EXPECT_EQ(Engine().ExecuteBlock(
                  CScriptBlock(CScriptBlock::Type::Tag, 7, "animedel", {{"id", "1"}}), CNavarel::Restoring::No),
        false);
    EXPECT_EQ(Graphics().GetRoot()->GetChild("1"), nullptr);
    EXPECT_FALSE(Engine().GetSaveData().GetLayerRecipes().contains("1"));
}

TEST_F(AnimationTags, ErrorsAreReportedAndChangeNothing)
{
    Write("main.iet",
        "[lyc id=img file=bg]\n"
        "[anime id=img mode=add file=arrow time=100]\n"
        "[anime id=none mode=end time=100]\n"
        "[anime id=a mode=init file=missing]\n"
        "[anime id=a mode=init file=arrow mask=nomask]\n"
        "[anime id=a mode=init file=arrow mask=mask_colour]\n[stop]\n");
    Start();
    EXPECT_EQ(RunToEnd(2),
        "main.iet(2): [anime id=\"img\"] 指定されたアニメーションが見つかりません。\n"
        "main.iet(3): [anime id=\"none\"] 指定されたアニメーションが見つかりません。\n"
        "main.iet(4): [anime file=\"missing\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(5): [anime mask=\"nomask\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(6): [anime mask=\"mask_colour\"] 指定されたファイルは見つからないか、非対応形式です。\n");
    EXPECT_EQ(Graphics().GetRoot()->GetChild("a"), nullptr);
    EXPECT_FALSE(Graphics().GetSurfaceManager().GetInUse().contains("arrow")) << "every use went back";
    EXPECT_FALSE(Graphics().GetSurfaceManager().GetInUse().contains("mask_colour"));
    // The failed add left img's recipe at its single entry.
    EXPECT_EQ(Engine().GetSaveData().GetLayerRecipes().at("img").size(), 1u);
}

}  // namespace
}  // namespace navarel::test
