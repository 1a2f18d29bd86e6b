/*
 * Holds helpers shared by the engine tests. They choose the renderer from the environment, run the
 * built program on a Shift JIS script, set up an X display for the GPU renderer, and compare
 * frames with golden PNGs. ExpectGoldenFrame takes a surface or reads a screenshot. On the
 * software renderer, when updates are asked for, it writes the frame as the golden; otherwise it
 * compares pixel by pixel and keeps a failing frame in the temporary directory. LayerEngineTest
 * opens a window of the game's size with the layer images copied in. OpenWindow resets the engine,
 * so tests call it before Start.
 */
#include "LayerTestSupport.h"

#include "FILE/CFile.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "support/RunCommand.h"
#include "support/XvfbDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace navarel::test {

namespace {

bool UpdatingGoldens()
{
    const char* update = std::getenv("NAVAREL_UPDATE_GOLDENS");
    // Only the exact value "1" turns updating on; an unset variable or any other value compares
    // instead.
    return update && std::strcmp(update, "1") == 0;
}

// Returns true on failure, as CPng::Save does. It creates the golden's folder when needed and
// reports a failed write through the stream's state.
bool WritePng(ISurface& frame, const std::filesystem::path& path)
{
    CPngOutputBuffer png;
    if (CPng().Save(&frame, png, 9))
        return true;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data.get()), static_cast<std::streamsize>(png.size));
    return !out;
}

// Also returns true on failure, so callers assert that it is false.
bool ReadPng(const std::filesystem::path& path, CSurface& surface)
{
    CFile file;
    if (file.Open(path.string()))
        return true;
    return CPng().Load(&surface, file);
}

// Goldens with layers the screen shows scaled, turned or mirrored, with the
// mean difference per channel the GPU renderer's frames may have: it
// filters at pixel centres where the software path samples at the pixel's
// top-left corner. Every other golden must match within 1 per channel.
double GpuMeanTolerance(const std::string& name)
{
    // Measured under Mesa's llvmpipe: transform 1.80, mirror 2.60, clip
    // 0.24, masks 0.16, groups 0.68 (each has turned, scaled or mirrored
    // layers).
    static const std::map<std::string, double> transformed = {
        {"transform", 2.0}, {"mirror", 3.0}, {"clip", 0.5}, {"masks", 0.5}, {"groups", 1.0}};
    const auto found = transformed.find(name);
    // A result of -1 marks a golden with no mean tolerance: any pixel off by more than 1 fails it.
    return found == transformed.end() ? -1.0 : found->second;
}

}  // namespace

bool TestingGpuRenderer()
{
    const char* renderer = std::getenv("NAVAREL_TEST_RENDERER");
    return renderer && std::strcmp(renderer, "gpu") == 0;
}

std::string ShiftJisProgramTest::Run(
    const std::string& script, const std::string& input, int frames, const std::vector<int>& shots)
{
    // The UTF-8 script is converted to Shift JIS before it is written. These runs are always
    // headless, whatever PrepareProgramRun would choose.
    m_folder.WriteFile("main.iet", ConvertFromUtf8(Charset::ShiftJis, script));
    m_folder.WriteFile("input.txt", input);
    std::string command = std::string(NAVAREL_PROGRAM) +
        " --headless --game=" + ShellQuoted(m_folder.GetPath().string()) + " --frames=" + std::to_string(frames) +
        " --input=" + ShellQuoted((m_folder.GetPath() / "input.txt").string());
    for (const int frame : shots)
        command += " --screenshot=" + std::to_string(frame) + ":" + ShellQuoted(Shot(frame).string());
    const CommandResult result = RunCommand(command);
    EXPECT_EQ(result.status, 0) << result.errors;
    return result.output;
}

std::filesystem::path ShiftJisProgramTest::Shot(int frame) const
{
    return m_folder.GetPath() / ("frame" + std::to_string(frame) + ".png");
}

// For the GPU renderer, this starts a private X server and replaces --headless with
// --virtual-clock. When no server starts, the options stay headless and the test is skipped.
// Called from SetUp, that skip keeps the test body from running.
void PrepareProgramRun(std::string& options)
{
    options = " --headless";
    if (!TestingGpuRenderer())
        return;
    const std::string reason = XvfbDisplay::Start();
    if (!reason.empty())
        GTEST_SKIP() << "no X server for the GPU renderer: " << reason;
    XvfbDisplay::SkipLeakCheckOfPrograms();
    options = " --virtual-clock";
}

std::filesystem::path LayerTestData()
{
    return std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE" / "layers";
}

void ExpectGoldenFrame(ISurface& frame, const std::string& name)
{
    ExpectGoldenFrame(frame, name, TestingGpuRenderer() ? FrameRenderer::Gpu : FrameRenderer::Software);
}

void ExpectGoldenFrame(ISurface& frame, const std::string& name, FrameRenderer renderer)
{
    const std::filesystem::path golden = LayerTestData() / "goldens" / (name + ".png");
    // Goldens are the software renderer's frames; GPU frames only compare.
    if (UpdatingGoldens() && renderer == FrameRenderer::Software) {
        EXPECT_FALSE(WritePng(frame, golden)) << golden;
        return;
    }
    CSurface expected;
    // The golden must exist and have the frame's size, with four bytes per pixel on both sides.
    // Otherwise the comparison stops.
    ASSERT_FALSE(ReadPng(golden, expected)) << "no golden " << golden << " (NAVAREL_UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(frame.GetWidth(), expected.GetWidth()) << name;
    ASSERT_EQ(frame.GetHeight(), expected.GetHeight()) << name;
    ASSERT_EQ(frame.GetBytesPerPixel(), 4) << name;
    ASSERT_EQ(expected.GetBytesPerPixel(), 4) << name;
    frame.Lock();
    // On the GPU renderer a pixel differs when a channel is off by more
    // than 1, or, in a transformed golden, when the mean is above its
    // tolerance (then every pixel off by more than 1 is counted).
    const bool gpu = renderer == FrameRenderer::Gpu;
    const double meanTolerance = gpu ? GpuMeanTolerance(name) : -1.0;
    // The software renderer must match exactly. The GPU renderer may be off by 1 in any channel.
    const int pixelTolerance = gpu ? 1 : 0;
    long totalDifference = 0;
    int differing = 0;
    int firstX = 0;
    int firstY = 0;
    for (int y = 0; y < frame.GetHeight(); ++y) {
        const std::uint8_t* actualRow = frame.GetRow(y);
        const std::uint8_t* expectedRow = expected.GetRow(y);
        for (int x = 0; x < frame.GetWidth(); ++x) {
            int largest = 0;
            // Only the three colour bytes of each four-byte pixel are compared; alpha is ignored.
            for (int channel = 0; channel < 3; ++channel) {
                const int d = std::abs(actualRow[x * 4 + channel] - expectedRow[x * 4 + channel]);
                // Every difference is summed, including those within tolerance, so the mean counts
                // all small roundings.
                totalDifference += d;
                largest = std::max(largest, d);
            }
            if (largest <= pixelTolerance)
                continue;
            // Only the first differing pixel's position is kept, for the failure message.
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    // Read while the frame is still locked.
    const std::uint32_t actualPixel = frame.GetPixel(CPoint(firstX, firstY)) & 0xFFFFFFu;
    frame.Unlock();
    // The mean is per channel over the whole frame. For example, a 160 × 120 frame with a total of
    // 57600 gives 57600 / (3 × 19200) = 1.0.
    const double mean = static_cast<double>(totalDifference) / (3.0 * frame.GetWidth() * frame.GetHeight());
    if (gpu)
        std::printf(
            "GPU frame %s: mean difference %.4f, %d pixels off by more than 1\n", name.c_str(), mean, differing);
    // A software frame passes only when no pixel differs. A GPU frame also passes when its golden
    // has a mean tolerance and the mean stays within it, however many pixels differ.
    if (differing == 0 || (meanTolerance >= 0.0 && mean <= meanTolerance))
        return;
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / "navarel-golden-mismatches" / (name + ".png");
    // The result is not checked: the failure is reported either way.
    WritePng(frame, kept);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << ", the first at (" << firstX
                  << ", " << firstY << "): 0x" << std::hex << actualPixel << " instead of 0x"
                  << (expected.GetPixel(CPoint(firstX, firstY)) & 0xFFFFFFu) << std::dec << "; the frame is kept in "
                  << kept;
}

void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name)
{
    ExpectGoldenFrame(png, name, TestingGpuRenderer() ? FrameRenderer::Gpu : FrameRenderer::Software);
}

void ExpectGoldenFrame(const std::filesystem::path& png, const std::string& name, FrameRenderer renderer)
{
    CSurface frame;
    ASSERT_FALSE(ReadPng(png, frame)) << "no screenshot " << png;
    ExpectGoldenFrame(frame, name, renderer);
}

LayerEngineTest::LayerEngineTest()
{
    // The game's size is configured before the window opens at that size. The images are copied so
    // that the scripts' file= names find them in the game folder.
    Configure("ini.Width", GameWidth);
    Configure("ini.Height", GameHeight);
    for (const auto& entry : std::filesystem::directory_iterator(LayerTestData())) {
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), m_folder.GetPath() / entry.path().filename());
    }
    OpenWindow(GameWidth, GameHeight);
}

void LayerEngineTest::OpenWindow(int width, int height)
{
    // The engine is dropped before the window it used is replaced.
    m_engine.reset();
    m_window = std::make_unique<CGameWindow>(*m_platform);
    EXPECT_FALSE(m_window->Create(CWindow::Centred, CWindow::Centred, width, height, 1, "NavarelTest", "",
        platform::style::FixedFrame, 1, nullptr));
}

CGraphicContext& LayerEngineTest::Graphics()
{
    CGraphicContext* graphics = Engine().GetGraphics();
    EXPECT_NE(graphics, nullptr);
    return *graphics;
}

// node starts null, so Layer returns null unless FindLayer fills it.
std::shared_ptr<CNavarelLayer> LayerEngineTest::Layer(const std::string& id)
{
    std::shared_ptr<CNavarelLayer> node;
    (void)Graphics().GetRoot()->FindLayer(id, node);
    return node;
}

std::unique_ptr<ISurface> LayerEngineTest::RenderFrame()
{
    // Renders the current front tree, then copies the screen into a new surface, so later frames
    // do not change the returned image.
    Graphics().Render();
    auto shot = std::make_unique<CSurface>();
    Graphics().GetRenderer().CaptureScreen(shot.get());
    return shot;
}

}  // namespace navarel::test
