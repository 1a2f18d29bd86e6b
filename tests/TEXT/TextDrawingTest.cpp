#include "TextTestSupport.h"
#include "support/FakePointerInput.h"
#include "support/FakePresenter.h"

#include "DISPLAY/CPoint.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

// Glyph layers show exactly their picture's rectangle of the shared atlas,
// at the characters' places in the area.
TEST(TextDrawing, CharactersDrawTheirPicturesWhereTheLayoutPutsThem)
{
    test::FakePresenter window {64, 48};
    test::FakePointerInput input;
    auto screen = std::make_shared<CSoftwareRenderer>();
    ASSERT_FALSE(screen->Init(window));
    CSurfaceFactory surfaces;
    CLayerFactory layers(screen, &input);
    auto fonts = std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>> {std::make_shared<test::CFixedFont>("Drawn")}, &surfaces);
    CLinkableTextRenderer text(fonts, &layers, &surfaces);
    CTextProperty property;
    property.face = property.rubyface = "Drawn";
    property.size = 8;
    property.rubysize = 0;
    property.left = 2;
    property.top = 3;
    property.width = 19;
    property.color = 0xFF0000;
    text.SetProperty(property);
    ASSERT_EQ(text.Print("AB\x82\xa0"
                         "C"),
        4);  // A B あ | C on the next line

    screen->Clear();
    text.Update(CMatrix2D(), 255);
    text.Render(CMatrix2D(), 255);
    // Red where a glyph is: A at 2..5, B at 6..9, あ at 10..17 on rows
    // 3..10, C at 2..5 on rows 11..18.
    const auto inGlyph = [](int x, int y) {
        return (y >= 3 && y <= 10 && x >= 2 && x <= 17) || (y >= 11 && y <= 18 && x >= 2 && x <= 5);
    };
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The renderer's blend of an opaque pixel may round 255 to 254.
            const std::uint32_t pixel = screen->GetPixel(CPoint(x, y)) & 0xFFFFFF;
            if (inGlyph(x, y))
                ASSERT_TRUE(pixel == 0xFF0000u || pixel == 0xFE0000u) << x << "," << y << ": " << std::hex << pixel;
            else
                ASSERT_EQ(pixel, 0u) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace navarel
