#pragma once

#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CPoint.h"
#include "EngineTestSupport.h"
#include "GRAPHICS/ISurface.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace navarel::test {

// The folder of the layer test games' images and of the golden frames.
std::filesystem::path LayerTestData();

// Whether the golden-frame games run on the GPU renderer: with
// NAVAREL_TEST_RENDERER=gpu in the environment the program runs on a private
// X server (OpenGL on Mesa's software rasteriser) with the virtual clock,
// else headless on the software renderer.
bool TestingGpuRenderer();
// Sets options to the program's options for that: "--headless" or
// "--virtual-clock". On the GPU renderer this starts the X server, and skips
// the test when that cannot start; call it from SetUp.
void PrepareProgramRun(std::string& options);

// Compares a frame exactly (blue, green and red of every pixel) with the
// golden PNG goldens/NAME.png of the layer test data; a difference fails
// the test, names the first differing pixel and keeps the frame in a
// temporary folder for a look. Frames of the GPU renderer may differ by 1
// per channel (it rounds where the software kernels round down), and those
// of transformed layers by a stated mean (it samples at pixel centres). With NAVAREL_UPDATE_GOLDENS=1 in the
// environment the frame is written as the golden instead: look at every
// golden written that way before committing it, and say in the commit
// message why it changed.
// The renderer is the one TestingGpuRenderer names, unless given.
enum class FrameRenderer { Software, Gpu };
void ExpectGoldenFrame(ISurface& frame, const std::string& name);
void ExpectGoldenFrame(ISurface& frame, const std::string& name, FrameRenderer renderer);
// The same for a PNG file.
void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name);
void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name, FrameRenderer renderer);

// A Shift_JIS game in a folder of its own, run headless by the built program
// with an input script while screenshots are taken.
class ShiftJisProgramTest : public ::testing::Test {
protected:
    // Runs the scenario (written here in UTF-8, saved in Shift_JIS) with the
    // input script for a number of frames, taking the screenshots of the
    // given frames; returns what the engine logged.
    std::string Run(const std::string& script, const std::string& input, int frames, const std::vector<int>& shots);
    // Where the screenshot of a frame is written.
    std::filesystem::path Shot(int frame) const;

    TemporaryGameFolder m_folder;
};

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
