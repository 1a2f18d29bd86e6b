#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/ILayer.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "WIDGET/CUISlider.h"
#include "support/FakePointerInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace navarel {
namespace {

// Sliders over the images of the widget test games: a horizontal track of
// 100 pixels with a knob 10 wide, a vertical track of 80 with a knob 10
// high. The slider stands at the screen's origin.
class Slider : public ::testing::Test {
protected:
    Slider() { m_loaders.AddLoader(std::make_unique<CPng>()); }

    static std::string Image(const char* name)
    {
        return (std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE" / "widgets" / name).string();
    }

    // A slider set up at (x, y) from min to max at now; horizontal unless
    // only a height is given.
    std::unique_ptr<CUISlider> Make(std::int32_t min, std::int32_t max, std::int32_t now, bool vertical = false,
        std::int32_t x = 20, std::int32_t y = 30)
    {
        auto slider = std::make_unique<CUISlider>(m_layers, m_surfaces, m_loaders, m_pointer);
        CUISlider::CSetup setup;
        setup.x = x;
        setup.y = y;
        (vertical ? setup.height : setup.width) = 1;
        setup.backgroundPath = Image(vertical ? "track_v.png" : "track_h.png");
        setup.controllerPath = Image(vertical ? "knob_v.png" : "knob_h.png");
        setup.minimum = min;
        setup.maximum = max;
        setup.now = now;
        setup.onSlide = [this](std::int32_t value) { m_reports.push_back(value); };
        EXPECT_FALSE(slider->Setup(setup));
        return slider;
    }

    // One frame with the cursor at (x, y) (client pixels).
    void Frame(CUISlider& slider, int x, int y)
    {
        m_pointer.Move(x, y);
        slider.Update(m_identity, 255.0f);
        m_pointer.Hold();
    }

    std::shared_ptr<CSoftwareRenderer> m_renderer = std::make_shared<CSoftwareRenderer>();
    test::FakePointerInput m_pointer;
    CLayerFactory m_layers {m_renderer, &m_pointer};
    CSurfaceFactory m_surfaces;
    CGraphicLoaders m_loaders {std::make_shared<CFileFactory>()};
    CMatrix2D m_identity;
    std::vector<std::int32_t> m_reports;
};

TEST_F(Slider, KnobStartsAtTheValueAlongTheTravel)
{
    // travel 90: 50 of 0..100 is 45 pixels in.
    EXPECT_EQ(Make(0, 100, 50)->GetController()->GetLeft(), 20 + 45);
    EXPECT_EQ(Make(0, 100, 50)->GetController()->GetTop(), 30);
    EXPECT_EQ(Make(10, 20, 10)->GetController()->GetLeft(), 20);
    // travel 70 down: 15 of 10..20 is 35 pixels down.
    const auto vertical = Make(10, 20, 15, true);
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_EQ(vertical->GetController()->GetTop(), 30 + 35);
    EXPECT_EQ(vertical->GetController()->GetLeft(), 20);
}

TEST_F(Slider, DraggingToEitherEndWritesTheEndValues)
{
    const auto slider = Make(0, 100, 50);
    // The grab zone is the knob shifted by half its width: the knob spans
    // 65..74, the pointer counts 5 pixels to the left.
    m_pointer.Press();
    Frame(*slider, 72, 35);
    ASSERT_TRUE(slider->IsDragging());
    EXPECT_TRUE(m_reports.empty());
    Frame(*slider, 300, 35);
    Frame(*slider, -50, 35);
    Frame(*slider, 60, 35);
    EXPECT_EQ(m_reports, (std::vector<std::int32_t> {100, 0, 38}));
    EXPECT_EQ(slider->GetController()->GetLeft(), 55);

    m_pointer.ReleaseButton();
    slider->Update(m_identity, 255.0f);
    EXPECT_FALSE(slider->IsDragging());
}

TEST_F(Slider, VerticalSliderWithAnOffsetRangeReachesItsMinimum)
{
    const auto slider = Make(10, 20, 20, true);
    // The knob is at 100..109 at the bottom of the track.
    m_pointer.Press();
    Frame(*slider, 25, 108);
    ASSERT_TRUE(slider->IsDragging());
    Frame(*slider, 25, -100);
    Frame(*slider, 25, 1000);
    EXPECT_EQ(m_reports, (std::vector<std::int32_t> {10, 20}));
}

TEST_F(Slider, OnlyAPressInTheGrabZoneStartsADrag)
{
    const auto slider = Make(0, 100, 50);
    // Knob 65..74; a press on its near half (65..69 is the zone shifted
    // away) or beside it does not grab, and moving onto it later does not
    // either.
    for (const int x : {66, 69, 85, 40}) {
        SCOPED_TRACE(x);
        m_pointer.Press();
        Frame(*slider, x, 35);
        EXPECT_FALSE(slider->IsDragging());
        Frame(*slider, 72, 35);
        EXPECT_FALSE(slider->IsDragging());
        m_pointer.ReleaseButton();
        slider->Update(m_identity, 255.0f);
    }
    // Holding the knob still reports nothing.
    m_pointer.Press();
    Frame(*slider, 75, 38);
    Frame(*slider, 75, 38);
    Frame(*slider, 75, 38);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(Slider, SetupFailsWithoutAnAxisAValueOrAnImage)
{
    const auto attempt = [this](auto change) {
        CUISlider slider(m_layers, m_surfaces, m_loaders, m_pointer);
        CUISlider::CSetup setup;
        setup.x = 0;
        setup.y = 0;
        setup.width = 1;
        setup.backgroundPath = Image("track_h.png");
        setup.controllerPath = Image("knob_h.png");
        setup.minimum = 0;
        setup.maximum = 10;
        setup.now = 5;
        setup.onSlide = [](std::int32_t) {};
        change(setup);
        return slider.Setup(setup);
    };
    EXPECT_FALSE(attempt([](CUISlider::CSetup&) {}));
    EXPECT_TRUE(attempt([](CUISlider::CSetup& s) { s.width.reset(); }));
    EXPECT_TRUE(attempt([](CUISlider::CSetup& s) { s.now.reset(); }));
    EXPECT_TRUE(attempt([](CUISlider::CSetup& s) { s.maximum.reset(); }));
    EXPECT_TRUE(attempt([](CUISlider::CSetup& s) { s.backgroundPath = Image("missing.png"); }));
    EXPECT_TRUE(attempt([](CUISlider::CSetup& s) { s.controllerPath.reset(); }));
    // Both a width and a height: horizontal.
    EXPECT_FALSE(attempt([](CUISlider::CSetup& s) { s.height = 5; }));
}

TEST_F(Slider, EmptyRangeOrTravelNeitherDividesByZeroNorMovesTheValue)
{
    const auto flat = Make(7, 7, 7);
    EXPECT_EQ(flat->GetController()->GetLeft(), 20);
    m_pointer.Press();
    Frame(*flat, 27, 35);
    Frame(*flat, 200, 35);
    EXPECT_EQ(m_reports, (std::vector<std::int32_t> {7}));

    // A knob as large as the track: no travel.
    auto stuck = std::make_unique<CUISlider>(m_layers, m_surfaces, m_loaders, m_pointer);
    CUISlider::CSetup setup;
    setup.x = 0;
    setup.y = 0;
    setup.width = 1;
    setup.backgroundPath = Image("knob_h.png");
    setup.controllerPath = Image("knob_h.png");
    setup.minimum = 0;
    setup.maximum = 100;
    setup.now = 50;
    setup.onSlide = [this](std::int32_t value) { m_reports.push_back(value); };
    ASSERT_FALSE(stuck->Setup(setup));
    EXPECT_EQ(stuck->GetTravel(), 0);
    m_reports.clear();
    m_pointer.Press();
    Frame(*stuck, 7, 5);
    Frame(*stuck, 100, 5);
    EXPECT_EQ(m_reports, (std::vector<std::int32_t> {0}));
}

}  // namespace
}  // namespace navarel
