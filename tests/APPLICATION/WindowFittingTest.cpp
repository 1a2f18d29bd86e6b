/*
 * Checks the window geometry helpers. FitToDesktop takes the game's width and height, the desktop
 * size and the frame size. It returns the placement of the largest client with that aspect that
 * fits inside the desktop less the frame. KeepAspectWhileSizing corrects a rectangle proposed
 * during a drag so the client keeps the game's aspect. It uses the dragged edge and a SizingAxis,
 * which it reads and updates, to decide which side leads. Window rectangles are left, top, right
 * and bottom, frame included.
 */
#include "APPLICATION/WindowFitting.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

using platform::CIntSize;
using platform::CWindowRect;
using platform::SizingEdge;

TEST(FitToDesktop, LargestClientOfTheAspectThatFits)
{
    // The room is the desktop less the frame, 1016 by 738 on a 1024 by 768 desktop. Without a
    // frame, 1920 by 1080 on 1280 by 1024 becomes 1280 by 720 at y 152, half of 1024 - 720. A
    // desktop smaller than the frame gives an empty placement.
    const struct {
        const char* m_name;
        int m_width;
        int m_height;
        CIntSize m_desktop;
        CIntSize m_frame;
        CWindowPlacement m_expected;
    } cases[] = {
        // 1016 / 1.777... = 571.5, rounded up; centred vertically.
        {"wide on 4:3", 1280, 720, {1024, 768}, {8, 30}, {0, 98, 1016, 572}},
        // 0.75 * 738 = 553.5, rounded up; centred horizontally.
        {"tall", 600, 800, {1024, 768}, {8, 30}, {235, 0, 554, 738}},
        {"same aspect as the room", 2032, 1476, {1024, 768}, {8, 30}, {0, 15, 1016, 738}},
        {"no frame", 1920, 1080, {1280, 1024}, {0, 0}, {0, 152, 1280, 720}},
        {"desktop smaller than the frame", 640, 480, {6, 20}, {8, 30}, {0, 0, 0, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_name);
        EXPECT_EQ(FitToDesktop(test.m_width, test.m_height, test.m_desktop, test.m_frame), test.m_expected);
    }
}

TEST(KeepAspectWhileSizing, OtherSideFollowsTheLeadingSide)
{
    // A 640 by 480 client with a frame of 8 by 30.
    const CWindowRect current {100, 100, 748, 610};
    // Left and right edges lead with width, top and bottom with height, and corners keep the axis
    // that led before. Dragging the right edge widens the client to 800, and 800 * 480 / 640 = 600
    // plus 30 of frame puts the bottom at 730. A drag narrower than the frame leaves a zero client
    // and only the frame's 30.
    const struct {
        const char* m_name;
        SizingAxis m_lastAxis;
        SizingEdge m_edge;
        CWindowRect m_proposed;
        CWindowRect m_expected;
        SizingAxis m_axis;
    } cases[] = {
        {"right edge moves the bottom", SizingAxis::Width, SizingEdge::Right, {100, 100, 908, 610},
            {100, 100, 908, 730}, SizingAxis::Width},
        {"left edge moves the bottom", SizingAxis::Width, SizingEdge::Left, {40, 100, 748, 610}, {40, 100, 748, 655},
            SizingAxis::Width},
        {"top edge moves the right edge", SizingAxis::Width, SizingEdge::Top, {100, 50, 748, 610}, {100, 50, 814, 610},
            SizingAxis::Height},
        {"top-left corner led by width moves the top", SizingAxis::Width, SizingEdge::TopLeft, {50, 60, 748, 610},
            {50, 63, 748, 610}, SizingAxis::Width},
        {"top-right corner led by width moves the top", SizingAxis::Width, SizingEdge::TopRight, {100, 40, 800, 610},
            {100, 61, 800, 610}, SizingAxis::Width},
        {"bottom-left corner led by width moves the bottom", SizingAxis::Width, SizingEdge::BottomLeft,
            {40, 100, 748, 650}, {40, 100, 748, 655}, SizingAxis::Width},
        {"bottom edge after height led moves the right edge", SizingAxis::Height, SizingEdge::Bottom,
            {100, 100, 748, 700}, {100, 100, 868, 700}, SizingAxis::Height},
        {"right edge after height led hands the lead to width", SizingAxis::Height, SizingEdge::Right,
            {100, 100, 900, 610}, {100, 100, 900, 724}, SizingAxis::Width},
        {"top-left corner led by height moves the left edge", SizingAxis::Height, SizingEdge::TopLeft,
            {50, 40, 748, 610}, {20, 40, 748, 610}, SizingAxis::Height},
        {"dragged smaller than the frame", SizingAxis::Width, SizingEdge::Right, {100, 100, 104, 610},
            {100, 100, 104, 130}, SizingAxis::Width},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_name);
        SizingAxis axis = test.m_lastAxis;
        // axis is passed by reference and carries the lead on to the next sizing step.
        EXPECT_EQ(
            KeepAspectWhileSizing(test.m_proposed, current, test.m_edge, 640, 480, {8, 30}, axis), test.m_expected);
        EXPECT_EQ(axis, test.m_axis);
    }
}

TEST(KeepAspectWhileSizing, SixteenByNineIsExactWithoutFloatingPointLoss)
{
    // 1600 / (16 / 9 as a float) is 899.99994; the exact ratio gives 900.
    SizingAxis axis = SizingAxis::Width;
    // The client is the proposed 1608 less the 8 of frame, 1600. The current height plays no part
    // because the right edge leads with width.
    const CWindowRect corrected =
        KeepAspectWhileSizing({0, 0, 1608, 500}, {0, 0, 1288, 750}, SizingEdge::Right, 1280, 720, {8, 30}, axis);
    EXPECT_EQ(corrected.GetHeight(), 900 + 30);
}

}  // namespace
}  // namespace navarel
