#pragma once

#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CPoint.h"
#include "EngineTestSupport.h"
#include "GRAPHICS/ISurface.h"

#include <filesystem>
#include <memory>
#include <string>

namespace navarel::test {

// The folder of the layer test games' images and of the golden frames.
std::filesystem::path LayerTestData();

// Compares a frame exactly (blue, green and red of every pixel) with the
// golden PNG goldens/NAME.png of the layer test data; a difference fails
// the test, names the first differing pixel and keeps the frame in a
// temporary folder for a look. With NAVAREL_UPDATE_GOLDENS=1 in the
// environment the frame is written as the golden instead: look at every
// golden written that way before committing it, and say in the commit
// message why it changed.
void ExpectGoldenFrame(ISurface& frame, const std::string& name);
// The same for a PNG file.
void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name);

// An engine in a game folder holding the layer test images, with a window
// of the game's size (160 by 120) unless a test opens another.
class LayerEngineTest : public EngineTest {
protected:
    static constexpr int GameWidth = 160;
    static constexpr int GameHeight = 120;

    LayerEngineTest();

    // Replaces the window by one with a client area of the given size.
    void OpenWindow(int width, int height);
    CGraphicContext& Graphics();
    // The layer node of an id in the back state, or null.
    std::shared_ptr<CNavarelLayer> Layer(const std::string& id);
    // Draws the front state and returns a copy of the window's pixels.
    std::unique_ptr<ISurface> RenderFrame();
};

}  // namespace navarel::test
