/*
 * Tests of CLayer drawn by a CSoftwareRenderer into a 64×48 fake window, with a fake pointer as
 * input. Each test makes surfaces, attaches them to layers and runs Frame, an Update walk then a
 * Render walk. It then reads pixels back from the renderer or from the layer's prepared copy, or
 * reads the events its handlers logged. The cases cover size and clip, which masks are accepted,
 * cloning, hit testing, rollover and click and drag events, plain blits, layer alpha with colour
 * keying, bilinear scaling, rotation, mirroring and clipping.
 */
#include "DISPLAY/VisualProperties.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurface.h"
#include "support/FakePointerInput.h"
#include "support/FakePresenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

// Init reporting false is treated as success; the surface is then filled with the given pixel
// value.
std::shared_ptr<CSurface> MakeSurface(int width, int height, ISurface::PIXEL_BITS bits, std::uint32_t fill)
{
    auto surface = std::make_shared<CSurface>();
    EXPECT_FALSE(surface->Init(width, height, bits, 0));
    surface->Fill(fill);
    return surface;
}

// Writes the value one byte at a time, lowest byte first, for as many bytes as a pixel has. A
// 32-bit pixel takes all four bytes, a 24-bit one the low three, an 8-bit one the lowest.
void SetPixel(ISurface& surface, int x, int y, std::uint32_t value)
{
    std::uint8_t* p = surface.GetRow(y) + x * surface.GetBytesPerPixel();
    for (int i = 0; i < surface.GetBytesPerPixel(); ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

class LayerTest : public ::testing::Test {
protected:
    // The renderer is bound to the fake window before any test body runs.
    LayerTest() { EXPECT_FALSE(m_renderer->Init(m_window)); }

    std::shared_ptr<CLayer> MakeLayer(std::shared_ptr<ISurface> surface)
    {
        // Every layer shares the fixture's renderer and pointer input, so moving m_input affects
        // all of them.
        auto layer = std::make_shared<CLayer>(m_renderer, &m_input);
        layer->SetSurface(std::move(surface));
        return layer;
    }
    // One frame: the update walk, then the render walk into the back buffer.
    void Frame(CLayer& layer, const CMatrix2D& screen = CMatrix2D())
    {
        layer.Update(screen, 255);
        layer.Render(screen, 255);
    }
    // Reads one pixel of the renderer's buffer in window coordinates.
    std::uint32_t Screen(int x, int y) { return m_renderer->GetPixel(CPoint(x, y)); }

    test::FakePresenter m_window {64, 48};
    test::FakePointerInput m_input;
    std::shared_ptr<CSoftwareRenderer> m_renderer = std::make_shared<CSoftwareRenderer>();
};

TEST_F(LayerTest, SizeFollowsTheClipWhereItIsSet)
{
    auto layer = std::make_shared<CLayer>(m_renderer, &m_input);
    EXPECT_EQ(layer->GetWidth(), 0);
    EXPECT_EQ(layer->GetRight(), 0);
    // Without a clip the size follows the surface: width 101, right 5 + 101 − 1 = 105.
    layer->SetSurface(MakeSurface(101, 40, ISurface::PIXEL_BITS_32, 0));
    layer->SetLeft(5);
    EXPECT_EQ(layer->GetWidth(), 101);
    EXPECT_EQ(layer->GetRight(), 105);
    // A zero clip width keeps the surface width of 101, while the clip height of 10 applies:
    // bottom 0 + 10 − 1 = 9.
    layer->SetClip(CRect(3, 4, 0, 10, RectForm::LeftTopWidthHeight));
    EXPECT_EQ(layer->GetWidth(), 101);
    EXPECT_EQ(layer->GetHeight(), 10);
    EXPECT_EQ(layer->GetBottom(), 9);
}

TEST_F(LayerTest, MaskIsAcceptedOnlyAsEightBitsOfTheSurfacesSize)
{
    struct CCase {
        ISurface::PIXEL_BITS surface;
        ISurface::PIXEL_BITS mask;
        int maskWidth;
        bool accepted;
    };
    // Only an 8-bit mask of the surface's size is accepted, and only on a 32- or 24-bit surface.
    const CCase cases[] = {
        {ISurface::PIXEL_BITS_32, ISurface::PIXEL_BITS_8, 8, true},
        {ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_8, 8, true},
        {ISurface::PIXEL_BITS_8, ISurface::PIXEL_BITS_8, 8, false},
        {ISurface::PIXEL_BITS_32, ISurface::PIXEL_BITS_32, 8, false},
        {ISurface::PIXEL_BITS_32, ISurface::PIXEL_BITS_8, 7, false},
    };
    for (const CCase& c : cases) {
        auto layer = MakeLayer(MakeSurface(8, 8, c.surface, 0));
        // SetSurface raises DIRTY_CONTENT; rendering first lets the check below see only what
        // SetMask itself raises.
        layer->Render(CMatrix2D(), 255);
        auto mask = MakeSurface(c.maskWidth, 8, c.mask, 0);
        layer->SetMask(mask);
        EXPECT_EQ(layer->GetMask() == mask.get(), c.accepted);
        EXPECT_EQ((layer->GetDirty() & DIRTY_CONTENT) != 0, c.accepted);
    }
    auto layer = MakeLayer(MakeSurface(8, 8, ISurface::PIXEL_BITS_32, 0));
    layer->SetMask(MakeSurface(8, 8, ISurface::PIXEL_BITS_8, 0));
    layer->SetMask(nullptr);
    EXPECT_EQ(layer->GetMask(), nullptr);
    layer->SetMask(MakeSurface(8, 8, ISurface::PIXEL_BITS_8, 0));
    // A new surface drops the current mask and marks both content and mask mode dirty.
    layer->SetSurface(MakeSurface(8, 8, ISurface::PIXEL_BITS_32, 0));
    EXPECT_EQ(layer->GetMask(), nullptr);
    EXPECT_EQ(layer->GetDirty() & (DIRTY_CONTENT | DIRTY_MASKMODE), DIRTY_CONTENT | DIRTY_MASKMODE);
}

TEST_F(LayerTest, CloneWithValuesKeepsHandlersAndSharesTheSurface)
{
    auto layer = MakeLayer(MakeSurface(4, 4, ISurface::PIXEL_BITS_32, 0));
    int clicks = 0;
    layer->SetOnClick([&clicks] { ++clicks; });
    layer->SetClickableThreshold(9);
    layer->SetColorKey(0x123456);
    layer->SetLeft(11);
    // A copy with values shares the surface pointer and keeps the threshold, colour key, position
    // and click handler; a copy without values has no surface and no handler.
    auto copy = std::dynamic_pointer_cast<CLayer>(layer->Clone(true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSurface(), layer->GetSurface());
    EXPECT_EQ(copy->GetClickableThreshold(), 9);
    EXPECT_EQ(copy->GetColorKey(), 0x123456);
    EXPECT_EQ(copy->GetLeft(), 11);
    copy->GetOnClick()();
    EXPECT_EQ(clicks, 1);
    auto empty = std::dynamic_pointer_cast<CLayer>(layer->Clone(false));
    EXPECT_EQ(empty->GetSurface(), nullptr);
    EXPECT_FALSE(empty->GetOnClick());
}

TEST_F(LayerTest, HitTestUsesTheClickableThresholdOnPixelAlpha)
{
    // The fill gives every pixel alpha 255 except pixel (1, 1).
    auto surface = MakeSurface(4, 4, ISurface::PIXEL_BITS_32, 0xFF0000FF);
    SetPixel(*surface, 1, 1, 0x100000FF);  // alpha 16
    auto layer = MakeLayer(surface);
    layer->SetLeft(10);
    layer->SetTop(20);
    Frame(*layer);
    struct CCase {
        int x;
        int y;
        int threshold;
        bool hit;
    };
    // The 4×4 layer at (10, 20) covers x 10..13 and y 20..23. At its pixel (1, 1), alpha 16 is a
    // hit at threshold 16 and a miss at 17.
    const CCase cases[] = {
        {10, 20, 0, true},
        {11, 21, 0, true},
        {11, 21, 16, true},
        {11, 21, 17, false},
        {12, 21, 17, true},
        {14, 20, 0, false},
        {9, 20, 0, false},
        {13, 23, 255, true},
    };
    for (const CCase& c : cases) {
        m_input.Move(c.x, c.y);
        layer->SetClickableThreshold(c.threshold);
        EXPECT_EQ(layer->IsHit(), c.hit) << c.x << "," << c.y << " threshold " << c.threshold;
    }
    // Window pixels map through the whole world matrix, screen scale included.
    CMatrix2D screen;
    screen.Scale(2, 2);
    // With a window scale of 2, window (23, 43) maps to game (11.5, 21.5), pixel (11, 21), and
    // (25, 43) maps to pixel (12, 21).
    Frame(*layer, screen);
    layer->SetClickableThreshold(17);
    m_input.Move(23, 43);  // game pixel (11, 21)
    EXPECT_FALSE(layer->IsHit());
    m_input.Move(25, 43);  // game pixel (12, 21)
    EXPECT_TRUE(layer->IsHit());
}

TEST_F(LayerTest, ClickRolloverAndRolloutFollowTheCursor)
{
    auto layer = MakeLayer(MakeSurface(8, 8, ISurface::PIXEL_BITS_32, 0xFFFFFFFF));
    std::vector<std::string> events;
    layer->SetOnClick([&] { events.push_back("click"); });
    layer->SetOnRollover([&] { events.push_back("over"); });
    layer->SetOnRollout([&] { events.push_back("out"); });
    // The pointer starts outside the layer, so entering it on the next frame is a rollover.
    m_input.Move(30, 30);
    Frame(*layer);
    m_input.Move(3, 3);
    Frame(*layer);
    // A second frame over the layer adds no second "over".
    Frame(*layer);
    m_input.Press();
    Frame(*layer);
    m_input.Hold();
    Frame(*layer);
    // Pressing, holding and releasing over the layer yields one click; the move out in the same
    // frame as the release then gives "out".
    m_input.ReleaseButton();
    m_input.Move(30, 3);
    Frame(*layer);
    EXPECT_EQ(events, (std::vector<std::string> {"over", "click", "out"}));
}

TEST_F(LayerTest, DraggableLayerFollowsThePointerAndNeverClicks)
{
    auto layer = MakeLayer(MakeSurface(8, 8, ISurface::PIXEL_BITS_32, 0xFFFFFFFF));
    layer->SetLeft(10);
    layer->SetTop(10);
    layer->SetDraggable(true);
    std::vector<std::string> events;
    layer->SetOnClick([&] { events.push_back("click"); });
    layer->SetOnDragIn([&] { events.push_back("in"); });
    layer->SetOnDrag([&] { events.push_back("drag"); });
    layer->SetOnDragOut([&] { events.push_back("out"); });
    Frame(*layer);
    m_input.Move(12, 12);
    // Pressing at (12, 12), inside the layer at (10, 10), starts a drag and fires the drag-in
    // handler.
    m_input.Press();
    Frame(*layer);
    EXPECT_TRUE(layer->IsDragging());
    m_input.Hold();
    m_input.Move(20, 15);
    Frame(*layer);
    // The pointer moved by (8, 3) from where the drag began, so the layer moves from (10, 10) to
    // (18, 13).
    EXPECT_EQ(layer->GetLeft(), 18);
    EXPECT_EQ(layer->GetTop(), 13);
    // The move is drawn in the same frame.
    EXPECT_EQ(layer->GetScreenBounds().GetLeft(), 18);
    // Opaque white blended at source alpha 255 over black gives 0xFE per channel.
    EXPECT_EQ(Screen(18, 13) & 0xFFFFFF, 0xFEFEFEu);
    m_input.ReleaseButton();
    m_input.Move(21, 15);
    Frame(*layer);
    EXPECT_FALSE(layer->IsDragging());
    // The release frame still applies the move: 10 + 21 − 12 = 19. Then the drag ends with "out",
    // and no click fires throughout.
    EXPECT_EQ(layer->GetLeft(), 19);
    EXPECT_EQ(events, (std::vector<std::string> {"in", "drag", "out"}));

    // BeginDrag starts a drag from the script side, only on draggable layers.
    events.clear();
    layer->SetDraggable(false);
    layer->BeginDrag();
    EXPECT_FALSE(layer->IsDragging());
    layer->SetDraggable(true);
    layer->BeginDrag();
    EXPECT_TRUE(layer->IsDragging());
    // Only the draggable call starts a drag, and it fires the drag-in handler.
    EXPECT_EQ(events, (std::vector<std::string> {"in"}));
}

TEST_F(LayerTest, UntransformedLayerBlitsStraightFromItsImage)
{
    // Opaque white over black: 254 with source alpha, 255 by row copy.
    auto alpha = MakeLayer(MakeSurface(2, 2, ISurface::PIXEL_BITS_32, 0xFFFFFFFF));
    // A 24-bit surface has no alpha of its own, so its rows are copied at full value.
    auto opaque = MakeLayer(MakeSurface(2, 2, ISurface::PIXEL_BITS_24, 0xFFFFFFFF));
    opaque->SetLeft(4);
    m_renderer->Clear();
    Frame(*alpha);
    Frame(*opaque);
    EXPECT_EQ(Screen(1, 1), 0x00FEFEFEu);
    EXPECT_EQ(Screen(4, 0), 0xFFFFFFFFu);
    // An untransformed layer needs no copy: its prepared image is its own surface.
    EXPECT_EQ(alpha->GetPrepared().get(), alpha->GetSurface());
}

TEST_F(LayerTest, LayerReachingLeftOfTheScreenKeepsItsPixelPositions)
{
    auto surface = MakeSurface(100, 1, ISurface::PIXEL_BITS_24, 0);
    for (int x = 0; x < 100; ++x) {
        // Each pixel's low byte is its x, so screen pixels show which source column landed there.
        SetPixel(*surface, x, 0, static_cast<std::uint32_t>(x));
    }
    auto layer = MakeLayer(surface);
    layer->SetLeft(-10);
    m_renderer->Clear();
    Frame(*layer);
    EXPECT_EQ(layer->GetScreenBounds().GetLeft(), -10);
    EXPECT_EQ(layer->GetScreenBounds().GetRight(), 89);
    // With left −10, screen x 0 shows source column 10 and x 63 shows column 73; the right edge is
    // −10 + 100 − 1 = 89.
    EXPECT_EQ(Screen(0, 0) & 0xFF, 10u);
    EXPECT_EQ(Screen(63, 0) & 0xFF, 73u);
}

TEST_F(LayerTest, LayerAlphaIsRoundedAndModeThreeKeysOutItsColour)
{
    auto surface = MakeSurface(2, 1, ISurface::PIXEL_BITS_24, 0xFFC8C8C8);
    // In 24 bits only the low three bytes are stored, which give the key colour set below.
    SetPixel(*surface, 1, 0, 0xFF00FF00);  // the key colour
    auto layer = MakeLayer(surface);
    layer->SetLayerMode(LAYER_MODE_MASKED);
    layer->SetColorKey(0x00FF00);
    layer->SetAlpha(100);
    m_renderer->Clear();
    layer->Render(CMatrix2D(), 128);  // 100 * 128 / 255 = 50.2, so L = 50
    // The grey 200 scaled by the layer alpha 50 gives (50 * 200) >> 8 = 39 over the cleared
    // screen.
    EXPECT_EQ(Screen(0, 0) & 0xFF, static_cast<std::uint32_t>((50 * 200) >> 8));
    // The key-coloured pixel is not drawn, so the cleared screen stays 0.
    EXPECT_EQ(Screen(1, 0), 0u);
}

TEST_F(LayerTest, BilinearResamplingUsesTheWeightFormula)
{
    // 2x2 grey source scaled 200 % covers the screen pixels 0 to 3; the
    // copy's pixel (1, 1) samples the source at (0.5, 0.5): fx = fy = 128,
    // weights 64, 65, 64, 65.
    auto surface = MakeSurface(2, 2, ISurface::PIXEL_BITS_32, 0);
    SetPixel(*surface, 0, 0, 0xFF0A0A0A);  // 10
    SetPixel(*surface, 1, 0, 0xFF323232);  // 50
    SetPixel(*surface, 0, 1, 0xFF5A5A5A);  // 90
    SetPixel(*surface, 1, 1, 0xFFFAFAFA);  // 250
    auto mask = MakeSurface(2, 2, ISurface::PIXEL_BITS_8, 0);
    SetPixel(*mask, 1, 0, 100);
    SetPixel(*mask, 0, 1, 200);
    SetPixel(*mask, 1, 1, 255);
    // The same checks run once without and once with the mask.
    for (bool masked : {false, true}) {
        auto layer = MakeLayer(surface);
        if (masked) {
            layer->SetMask(mask);
        }
        layer->SetXScale(PercentToFixed(200));
        layer->SetYScale(PercentToFixed(200));
        Frame(*layer);
        const CRect& bounds = layer->GetScreenBounds();
        EXPECT_EQ(bounds.GetLeft(), 0);
        EXPECT_EQ(bounds.GetTop(), 0);
        EXPECT_EQ(bounds.GetRight(), 3);
        EXPECT_EQ(bounds.GetBottom(), 3);
        auto prepared = layer->GetPrepared();
        // 2×2 at 200 % gives a 4×4 copy.
        ASSERT_EQ(prepared->GetWidth(), 4);
        // At (0, 0) exactly: weights 256, 1, 1, 1 give 10 + 0 + 0 + 0, alpha
        // 255; the mask's 0 there makes it transparent.
        EXPECT_EQ(prepared->GetPixel(CPoint(0, 0)), masked ? 0x000A0A0Au : 0xFF0A0A0Au);
        // (10*64>>8) + (50*65>>8) + (90*64>>8) + (250*65>>8) = 2 + 12 + 22 + 63;
        // alpha 63 + 64 + 63 + 64 = 254.
        const std::uint32_t centre = prepared->GetPixel(CPoint(1, 1));
        EXPECT_EQ(centre & 0xFF, 99u);
        // Mask mix 0 + 25 + 50 + 64 = 139; alpha 254 * 140 >> 8 = 138.
        EXPECT_EQ(centre >> 24, masked ? 138u : 254u);
        // Where the right or lower neighbour is missing, the pixel is copied:
        // alpha 255 * (100 + 1) >> 8 = 100 with the mask.
        EXPECT_EQ(prepared->GetPixel(CPoint(2, 1)), masked ? 0x64323232u : 0xFF323232u);
        // Pixel (2, 2) has no right or lower neighbour, so it copies the source 250 unchanged.
        EXPECT_EQ(prepared->GetPixel(CPoint(2, 2)) & 0xFFFFFF, 0xFAFAFAu);
    }
}

TEST_F(LayerTest, RotatedCopyIsTransparentOutsideTheImageAndMovesWithoutRebuilding)
{
    auto layer = MakeLayer(MakeSurface(20, 10, ISurface::PIXEL_BITS_32, 0xFF8080FF));
    // The anchor is the image centre, so the turn is about (10, 5).
    layer->SetAnchorX(10);
    layer->SetAnchorY(5);
    layer->SetRotate(30);
    Frame(*layer);
    auto prepared = layer->GetPrepared();
    ASSERT_NE(prepared.get(), layer->GetSurface());
    // The copy's corners fall outside the turned image and stay fully transparent, while its
    // centre keeps the source colour.
    EXPECT_EQ(prepared->GetPixel(CPoint(0, 0)), 0u);
    EXPECT_EQ(prepared->GetPixel(CPoint(prepared->GetWidth() - 1, prepared->GetHeight() - 1)), 0u);
    EXPECT_EQ(prepared->GetPixel(CPoint(prepared->GetWidth() / 2, prepared->GetHeight() / 2)), 0xFF8080FFu);
    const int left = layer->GetScreenBounds().GetLeft();
    layer->SetLeft(7);
    Frame(*layer);
    // A pure move reuses the prepared copy and shifts the bounds by 7.
    EXPECT_EQ(layer->GetPrepared(), prepared);
    EXPECT_EQ(layer->GetScreenBounds().GetLeft(), left + 7);
    layer->SetRotate(90);
    Frame(*layer);
    // At 90° the copy's width is the source height, 10.
    EXPECT_EQ(layer->GetPrepared()->GetWidth(), 10);
}

TEST_F(LayerTest, TransformedColourImageLeavesWhatLiesOutsideItUntouched)
{
    // A colour-only image has no alpha of its own; its transformed copy must
    // still not paint the corners of a turned image or the column a mirror
    // leaves out black.
    for (const char* transform : {"rotate", "mirror"}) {
        auto layer = MakeLayer(MakeSurface(20, 10, ISurface::PIXEL_BITS_24, 0xFF8080FF));
        layer->SetLeft(20);
        layer->SetTop(20);
        layer->SetAnchorX(10);
        layer->SetAnchorY(5);
        if (std::string(transform) == "rotate") {
            layer->SetRotate(30);
        } else {
            layer->SetReverseX(true);
        }
        // Painting the buffer a known colour shows which screen pixels the layer left untouched.
        m_renderer->Lock();
        m_renderer->Fill(0xFF336699);
        m_renderer->Unlock();
        Frame(*layer);
        const CRect& bounds = layer->GetScreenBounds();
        EXPECT_EQ(layer->GetPrepared()->GetPixelBits(), ISurface::PIXEL_BITS_32) << transform;
        EXPECT_EQ(Screen(bounds.GetLeft(), bounds.GetTop()) & 0xFFFFFF, 0x336699u) << transform;
        EXPECT_EQ(Screen(30, 25) & 0xFFFFFF, 0x7F7FFEu) << transform << ": inside, blended at alpha 255";
    }
}

TEST_F(LayerTest, ClipCutsTheImageAndAZeroWidthClipShowsItAll)
{
    auto surface = MakeSurface(4, 4, ISurface::PIXEL_BITS_24, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixel (x, y) holds y * 4 + x, e.g. (1, 2) is 9 and (2, 3) is 14.
            SetPixel(*surface, x, y, static_cast<std::uint32_t>(y * 4 + x));
        }
    }
    auto layer = MakeLayer(surface);
    // The 2×2 clip from (1, 2) is drawn at the layer's origin: screen (0, 0) shows 9 and (1, 1)
    // shows 14, and (2, 0), outside the clip, stays cleared.
    layer->SetClip(CRect(1, 2, 2, 2, RectForm::LeftTopWidthHeight));
    m_renderer->Clear();
    Frame(*layer);
    EXPECT_EQ(Screen(0, 0) & 0xFF, 9u);
    EXPECT_EQ(Screen(1, 1) & 0xFF, 14u);
    EXPECT_EQ(Screen(2, 0), 0u);
    // A clip reaching past the image reads nothing outside it, and what
    // lies outside stays transparent: the copy gets alpha, so its one image
    // pixel blends like a 32-bit one (15 over black gives 14).
    layer->SetClip(CRect(3, 3, 5, 5, RectForm::LeftTopWidthHeight));
    m_renderer->Lock();
    m_renderer->Fill(0xFF000000);
    m_renderer->Unlock();
    // Marks the low byte of screen pixel (1, 0), which the clipped copy must leave alone; the
    // check below reads it back.
    m_renderer->GetRow(0)[4] = 77;
    Frame(*layer);
    EXPECT_EQ(Screen(0, 0) & 0xFF, 14u);
    EXPECT_EQ(Screen(1, 0) & 0xFF, 77u);
    layer->SetClip(CRect(1, 1, 0, 2, RectForm::LeftTopWidthHeight));
    Frame(*layer);
    // With a zero-width clip the whole image is drawn again, straight from its surface.
    EXPECT_EQ(layer->GetPrepared().get(), layer->GetSurface());
}

}  // namespace
}  // namespace navarel
