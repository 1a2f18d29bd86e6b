/*
 * Tests CDisplayObject's setters, dirty bits and the update and render walks, plus the text
 * helpers in VisualProperties. CRecordingObject logs each OnUpdate and OnRender call with the
 * world matrix, alpha and dirty bits it was given. This lets the tests see exactly what each walk
 * passes to the hooks. Update runs before Render in a frame, and the bits a setter or a parent
 * change marks are gone once Render has passed them on.
 */
#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/VisualProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

// Records what the walk hands to the hooks.
class CRecordingObject : public CDisplayObject {
public:
    // A single hook call; render tells OnRender calls apart from OnUpdate calls.
    struct CCall {
        bool render = false;
        int dirty = 0;
        float alpha = 0;
        CMatrix2D world;
    };

    std::vector<CCall> calls;

protected:
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override
    {
        calls.push_back({false, dirty, alpha, world});
    }
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override
    {
        calls.push_back({true, dirty, alpha, world});
    }
};

TEST(CDisplayObject, SettersMarkOnlyTheirDirtyBitsAndOnlyOnChange)
{
    struct CCase {
        const char* name;
        void (*apply)(CDisplayObject&);
        int bits;
    };
    // Opacity, visibility and the add layer mode mark nothing, while scale, rotation and mirroring
    // also mark content. Setting the current value marks nothing, including 65536 scale, an empty
    // clip, or 360 degrees, which reduces to the current 0.
    const CCase cases[] = {
        {"left", [](CDisplayObject& o) { o.SetLeft(5); }, DIRTY_TRANSFORM},
        {"top", [](CDisplayObject& o) { o.SetTop(5); }, DIRTY_TRANSFORM},
        {"anchorx", [](CDisplayObject& o) { o.SetAnchorX(5); }, DIRTY_TRANSFORM},
        {"anchory", [](CDisplayObject& o) { o.SetAnchorY(5); }, DIRTY_TRANSFORM},
        {"xscale", [](CDisplayObject& o) { o.SetXScale(1000); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
        {"yscale", [](CDisplayObject& o) { o.SetYScale(1000); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
        {"rotate", [](CDisplayObject& o) { o.SetRotate(5); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
        {"reversex", [](CDisplayObject& o) { o.SetReverseX(true); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
        {"reversey", [](CDisplayObject& o) { o.SetReverseY(true); }, DIRTY_TRANSFORM | DIRTY_CONTENT},
        {"clip", [](CDisplayObject& o) { o.SetClip(CRect(1, 1, 2, 2, RectForm::LeftTopWidthHeight)); }, DIRTY_CONTENT},
        {"masked mode", [](CDisplayObject& o) { o.SetLayerMode(LAYER_MODE_MASKED); }, DIRTY_MASKMODE},
        {"add mode", [](CDisplayObject& o) { o.SetLayerMode(LAYER_MODE_ADD); }, 0},
        {"alpha", [](CDisplayObject& o) { o.SetAlpha(10); }, 0},
        {"visible", [](CDisplayObject& o) { o.SetVisible(false); }, 0},
        {"same left", [](CDisplayObject& o) { o.SetLeft(0); }, 0},
        {"same scale", [](CDisplayObject& o) { o.SetXScale(65536); }, 0},
        {"same clip", [](CDisplayObject& o) { o.SetClip(CRect()); }, 0},
        {"rotate 360", [](CDisplayObject& o) { o.SetRotate(360); }, 0},
    };
    for (const CCase& c : cases) {
        CRecordingObject object;
        object.Render(CMatrix2D(), 255);  // clears the initial bits 1 and 2
        ASSERT_EQ(object.GetDirty(), 0) << c.name;
        c.apply(object);
        EXPECT_EQ(object.GetDirty(), c.bits) << c.name;
    }
}

TEST(CDisplayObject, RotateIsReducedModuloFullTurnsKeepingItsSign)
{
    CDisplayObject object;
    object.SetRotate(370);
    // 370 reduces to 10.
    EXPECT_EQ(object.GetRotate(), 10);
    object.SetRotate(-30);
    EXPECT_EQ(object.GetRotate(), -30);
    // -390 reduces to -30 because the remainder keeps the sign of the value, not wrapping to 330.
    object.SetRotate(-390);
    EXPECT_EQ(object.GetRotate(), -30);
}

TEST(CDisplayObject, PendingDirtyOnlyForObjectsThatWouldBeDrawn)
{
    CDisplayObject object;
    // A new object has transform and content pending. Alpha 0, invisibility or zero y scale each
    // hide it, and a hidden object reports nothing pending.
    EXPECT_EQ(object.GetPendingDirty(), DIRTY_TRANSFORM | DIRTY_CONTENT);
    object.SetAlpha(0);
    EXPECT_EQ(object.GetPendingDirty(), 0);
    object.SetAlpha(1);
    object.SetVisible(false);
    EXPECT_EQ(object.GetPendingDirty(), 0);
    object.SetVisible(true);
    object.SetYScale(0);
    EXPECT_EQ(object.GetPendingDirty(), 0);
}

TEST(CDisplayObject, TransformRotatesAndScalesAboutTheAnchor)
{
    CRecordingObject object;
    object.SetLeft(100);
    object.SetTop(50);
    object.SetAnchorX(10);
    object.SetAnchorY(20);
    object.SetRotate(90);
    object.SetXScale(PercentToFixed(200));
    object.Update(CMatrix2D(), 255);
    ASSERT_EQ(object.calls.size(), 1u);
    const CMatrix2D& world = object.calls[0].world;
    float x = 0;
    float y = 0;
    // Left 100 plus anchor 10 and top 50 plus anchor 20 put the anchor at (110, 70).
    world.TransformPoint(10, 20, x, y);  // the anchor stays in place
    EXPECT_FLOAT_EQ(x, 110);
    EXPECT_FLOAT_EQ(y, 70);
    // The 200% x scale makes one pixel two, and the 90 degree turn with y pointing down moves them
    // from +x to +y, giving (110, 72).
    world.TransformPoint(11, 20, x, y);  // one pixel right: doubled, turned clockwise
    EXPECT_NEAR(x, 110, 1e-4);
    EXPECT_NEAR(y, 72, 1e-4);
}

TEST(CDisplayObject, MirroringFlipsAboutTheAnchor)
{
    CRecordingObject object;
    object.SetAnchorX(50);
    object.SetReverseX(true);
    object.Update(CMatrix2D(), 255);
    float x = 0;
    float y = 0;
    object.calls[0].world.TransformPoint(0, 0, x, y);
    // With left 0 the anchor sits at x 50, so source x 0, 50 to its left, lands 50 to its right at
    // 100.
    EXPECT_FLOAT_EQ(x, 100);
}

TEST(CDisplayObject, ZeroScaleSkipsHooksAndAlphaZeroSkipsOnlyDrawing)
{
    CRecordingObject hidden;
    hidden.SetXScale(0);
    // Zero scale calls neither hook.
    hidden.Update(CMatrix2D(), 255);
    hidden.Render(CMatrix2D(), 255);
    EXPECT_TRUE(hidden.calls.empty());

    CRecordingObject transparent;
    transparent.SetAlpha(0);
    transparent.Update(CMatrix2D(), 255);
    transparent.Render(CMatrix2D(), 255);
    ASSERT_EQ(transparent.calls.size(), 1u);
    // Alpha zero runs OnUpdate only and keeps DIRTY_CONTENT for a later render.
    EXPECT_FALSE(transparent.calls[0].render);
    EXPECT_NE(transparent.GetDirty() & DIRTY_CONTENT, 0);

    CRecordingObject invisible;
    invisible.SetVisible(false);
    // Invisibility skips OnUpdate as well.
    invisible.Update(CMatrix2D(), 255);
    EXPECT_TRUE(invisible.calls.empty());
}

TEST(CDisplayObject, AlphaMultipliesWithTheParentsOnTheByteScale)
{
    CRecordingObject object;
    object.SetAlpha(128);
    object.Render(CMatrix2D(), 51);
    ASSERT_EQ(object.calls.size(), 1u);
    // 128 times 51 over 255 gives 25.6, passed on unrounded.
    EXPECT_FLOAT_EQ(object.calls[0].alpha, 128.0f * 51.0f / 255.0f);
}

TEST(CDisplayObject, MovingTheParentMarksTransformButTurningItMarksContentToo)
{
    CRecordingObject object;
    object.Render(CMatrix2D(), 255);
    object.calls.clear();

    CMatrix2D moved;
    moved.Translate(30, 0);
    object.Update(moved, 255);
    object.Render(moved, 255);
    ASSERT_EQ(object.calls.size(), 2u);
    EXPECT_EQ(object.calls[0].dirty, DIRTY_TRANSFORM);
    // A translation marks only the transform, which Update consumes, so Render gets 0.
    EXPECT_EQ(object.calls[1].dirty, 0);
    EXPECT_FLOAT_EQ(object.calls[1].world.GetTx(), 30);

    // The update walk sees the turned parent first; the render walk that
    // follows must still be told to rebuild the content.
    object.calls.clear();
    CMatrix2D turned = moved;
    turned.Rotate(0.5f);
    object.Update(turned, 255);
    object.Render(turned, 255);
    ASSERT_EQ(object.calls.size(), 2u);
    EXPECT_EQ(object.calls[0].dirty, DIRTY_TRANSFORM | DIRTY_CONTENT);
    // Update must leave the content bit set so that Render still receives it.
    EXPECT_EQ(object.calls[1].dirty, DIRTY_CONTENT);
    // Render cleared all bits.
    EXPECT_EQ(object.GetDirty(), 0);
}

TEST(VisualProperties, ScriptTextConversions)
{
    // Percent converts to 16.16 fixed point: 150 times 65536 over 100 is 98304.
    EXPECT_EQ(PercentToFixed(150), 98304);
    EXPECT_EQ(PercentToFixed(100), 65536);
    EXPECT_EQ(PercentToFixed(33), 21626);  // 0 + 33 * 65536 / 100, truncated
    EXPECT_EQ(PercentToFixed(-150), -98304);
    // ParseDecimal skips leading spaces, reads a sign and digits up to the first other character,
    // gives 0 with no digits and clamps at 2147483647.
    EXPECT_EQ(ParseDecimal("  -42px"), -42);
    EXPECT_EQ(ParseDecimal("abc"), 0);
    EXPECT_EQ(ParseDecimal("99999999999999"), 2147483647);
    // ParseFlag is false only for the exact text "0", so empty text and "00" are true.
    EXPECT_TRUE(ParseFlag("1"));
    EXPECT_TRUE(ParseFlag(""));
    EXPECT_TRUE(ParseFlag("00"));
    EXPECT_FALSE(ParseFlag("0"));
}

TEST(VisualProperties, ApplySetsStoredValues)
{
    CDisplayObject object;
    // A false result means the value was taken; "yes" counts as true and "370" is stored as 10.
    EXPECT_FALSE(ApplyVisualProperty(object, "xscale", "150"));
    EXPECT_FALSE(ApplyVisualProperty(object, "rotate", "370"));
    EXPECT_FALSE(ApplyVisualProperty(object, "reversey", "yes"));
    EXPECT_FALSE(ApplyVisualProperty(object, "visible", "0"));
    EXPECT_FALSE(ApplyVisualProperty(object, "clip", "1,2,30,40"));
    EXPECT_FALSE(ApplyVisualProperty(object, "layermode", "screen"));
    EXPECT_EQ(object.GetXScale(), 98304);
    EXPECT_EQ(object.GetRotate(), 10);
    EXPECT_TRUE(object.GetReverseY());
    EXPECT_FALSE(object.GetVisible());
    EXPECT_EQ(object.GetClip().GetLeft(), 1);
    // Clip text is left, top, width, height, so top 2 with height 40 gives an inclusive bottom of
    // 41.
    EXPECT_EQ(object.GetClip().GetBottom(), 41);
    EXPECT_EQ(object.GetLayerMode(), LAYER_MODE_SCREEN);
}

TEST(VisualProperties, MalformedClipAndUnknownModeLeaveTheObjectAlone)
{
    CDisplayObject object;
    ApplyVisualProperty(object, "clip", "1,2,30,40");
    ApplyVisualProperty(object, "layermode", "add");
    for (const char* clip : {"1,2,3", "1,2,3,4,5", "", "5"}) {
        // Clip text without exactly four parts returns true and keeps the earlier width of 30.
        EXPECT_TRUE(ApplyVisualProperty(object, "clip", clip)) << clip;
        EXPECT_EQ(object.GetClip().GetWidth(), 30) << clip;
    }
    // Script text takes "screen" and "add" but not "masked" or a number, so the earlier add mode
    // stays. An unknown name such as "file" also returns true.
    EXPECT_TRUE(ApplyVisualProperty(object, "layermode", "masked"));
    EXPECT_TRUE(ApplyVisualProperty(object, "layermode", "3"));
    EXPECT_EQ(object.GetLayerMode(), LAYER_MODE_ADD);
    EXPECT_TRUE(ApplyVisualProperty(object, "file", "x.png"));
}

}  // namespace
}  // namespace navarel
