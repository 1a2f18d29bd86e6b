// Golden-frame tests of the layer tags: small games made of the images in
// tests/data/ENGINE/layers run headless through the built program, and their
// screenshots are compared exactly with the PNGs in
// tests/data/ENGINE/layers/goldens (the software renderer is deterministic).
//
// To write the goldens from the current build instead of comparing, run the
// tests with NAVAREL_UPDATE_GOLDENS=1 in the environment, for example
//   NAVAREL_UPDATE_GOLDENS=1 build/tests/tests_ENGINE --gtest_filter='LayerFrames*'
// then look at every golden that changed, and say in the commit message why
// it had to.
//
// With NAVAREL_TEST_RENDERER=gpu in the environment (the test
// GpuGoldenFrames) the same games run on the display of a private X server,
// drawn by the GPU renderer, and are compared with the same goldens within
// the GPU renderer's tolerances (LayerTestSupport.h).
//
// The software renderer draws at the window's size only, so the program
// refuses a desktop smaller than the game; the letterbox and pillarbox of a
// window of another aspect are therefore drawn in-process, with the engine
// in a window of that size.

#include "LayerTestSupport.h"

#include "GRAPHICS/CGraphicContext.h"
#include "support/RunCommand.h"

#include <filesystem>
#include <string>

namespace navarel::test {
namespace {

// A game of 160 by 120 pixels whose scenario advances in stages: every
// "[@]" waits for Enter, which is pressed in frames 10, 20, 30 and so on;
// the screenshot of stage k is taken in frame 10 k + 5.
class LayerFrames : public ::testing::Test {
protected:
    LayerFrames()
    {
        for (const auto& entry : std::filesystem::directory_iterator(LayerTestData())) {
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), m_folder.GetPath() / entry.path().filename());
        }
        m_folder.WriteFile("system.ini",
            "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    }

    // Runs the scenario for the stages and returns what the engine logged.
    std::string RunStages(const std::string& script, int stages)
    {
        m_folder.WriteFile("main.iet", script);
        std::string input;
        std::string command =
            std::string(NAVAREL_PROGRAM) + m_runOptions + " --game=" + ShellQuoted(m_folder.GetPath().string());
        for (int stage = 0; stage < stages; ++stage) {
            input += std::to_string(stage * 10 + 10) + " press 13\n";
            command += " --screenshot=" + std::to_string(stage * 10 + 5) + ":" + ShellQuoted(Shot(stage).string());
        }
        m_folder.WriteFile("input.txt", input);
        command += " --frames=" + std::to_string(stages * 10) +
            " --input=" + ShellQuoted((m_folder.GetPath() / "input.txt").string());
        const CommandResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.output;
    }
    std::filesystem::path Shot(int stage) const
    {
        return m_folder.GetPath() / ("stage" + std::to_string(stage) + ".png");
    }

    void SetUp() override { PrepareProgramRun(m_runOptions); }

    TemporaryGameFolder m_folder;
    // Headless, or on the display for the GPU renderer.
    std::string m_runOptions;
};

TEST_F(LayerFrames, NothingShowsUntilFlip)
{
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=arrow]\n"
                        "[lyprop id=1 left=20 top=30]\n"
                        "[@]\n"
                        "[flip]\n"
                        "[@]\n"
                        "[lyprop id=1 left=100 top=70]\n"
                        "[lyc id=2 file=tile]\n"
                        "[@]\n"
                        "[flip]\n"
                        "[@]\n",
                  4),
        "");
    ExpectGoldenFrame(Shot(0), "staging-empty");
    ExpectGoldenFrame(Shot(1), "staging-flipped");
    ExpectGoldenFrame(Shot(2), "staging-flipped");
    ExpectGoldenFrame(Shot(3), "staging-moved");
}

TEST_F(LayerFrames, PositionsAndSiblingOrder)
{
    // "2" draws before "10" (numeric order), "b" and "c" after both; two
    // arrows reach over the screen's edges.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=10 file=tile]\n[lyprop id=10 left=40 top=30]\n"
                        "[lyc id=2 file=arrow]\n[lyprop id=2 left=30 top=20]\n"
                        "[lyc id=b file=arrow]\n[lyprop id=b left=-15 top=-10]\n"
                        "[lyc id=c file=arrow]\n[lyprop id=c left=135 top=100]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "positions");
}

TEST_F(LayerFrames, RotationAndScaleTurnAboutTheCentreOrTheAnchorGiven)
{
    // The bar is 101 pixels wide: its anchor is (50, 10), so turned by 90
    // degrees it stands centred on (80, 60). The last arrow turns about its
    // top left corner.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=bar]\n[lyprop id=1 left=30 top=50 rotate=90]\n"
                        "[lyc id=2 file=arrow]\n[lyprop id=2 left=5 top=5 xscale=150 yscale=50]\n"
                        "[lyc id=3 file=arrow]\n[lyprop id=3 left=110 top=70 rotate=-30 xscale=120 yscale=120]\n"
                        "[lyc id=4 file=arrow]\n[lyprop id=4 left=110 top=10 anchorx=0 anchory=0 rotate=30]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "transform");
}

TEST_F(LayerFrames, AlphaFadesLayersAndTheirOwnTransparency)
{
    // Tiles at alpha 64 and 128, an arrow at 200 over a half-transparent
    // strip, the glow at 128 over its own alpha; alpha 0 and visible=0 hide.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=tile]\n[lyprop id=1 left=10 top=10 alpha=64]\n"
                        "[lyc id=2 file=tile]\n[lyprop id=2 left=60 top=10 alpha=128]\n"
                        "[lyc id=3 file=arrow]\n[lyprop id=3 left=110 top=10 alpha=200]\n"
                        "[lyc id=4 file=glow]\n[lyprop id=4 left=10 top=65 alpha=128]\n"
                        "[lyc id=5 file=tile]\n[lyprop id=5 left=60 top=65 alpha=0]\n"
                        "[lyc id=6 file=tile]\n[lyprop id=6 left=110 top=65 visible=0]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "alpha");
}

TEST_F(LayerFrames, MirroringFlipsAboutTheCentre)
{
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=arrow]\n[lyprop id=1 left=10 top=10]\n"
                        "[lyc id=2 file=arrow]\n[lyprop id=2 left=60 top=10 reversex=1]\n"
                        "[lyc id=3 file=arrow]\n[lyprop id=3 left=10 top=60 reversey=1]\n"
                        "[lyc id=4 file=arrow]\n[lyprop id=4 left=60 top=60 reversex=1 reversey=1]\n"
                        "[lyc id=5 file=arrow]\n[lyprop id=5 left=110 top=40 reversex=1 rotate=90]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "mirror");
}

TEST_F(LayerFrames, ClipShowsPartOfTheImage)
{
    // The arrow's top left quarter, the tile's middle with its stripe, a
    // clipped arrow turned about its unchanged anchor, and a clip of three
    // fields that is ignored.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=arrow]\n[lyprop id=1 left=10 top=10 clip=\"0,0,20,15\"]\n"
                        "[lyc id=2 file=tile]\n[lyprop id=2 left=50 top=10 clip=\"10,10,20,30\"]\n"
                        "[lyc id=3 file=arrow]\n[lyprop id=3 left=100 top=20 clip=\"20,5,20,20\" rotate=45]\n"
                        "[lyc id=4 file=arrow]\n[lyprop id=4 left=10 top=60 clip=\"1,2,3\"]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "clip");
}

TEST_F(LayerFrames, LayerModes)
{
    // Top row: the colour tile added, multiplied and screened; bottom row:
    // the glow with its alpha in the same modes, the screen at alpha 160.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=tile]\n[lyprop id=1 left=4 top=8 layermode=add]\n"
                        "[lyc id=2 file=tile]\n[lyprop id=2 left=56 top=8 layermode=multiply]\n"
                        "[lyc id=3 file=tile]\n[lyprop id=3 left=108 top=8 layermode=screen]\n"
                        "[lyc id=4 file=glow]\n[lyprop id=4 left=4 top=64 layermode=add]\n"
                        "[lyc id=5 file=glow]\n[lyprop id=5 left=56 top=64 layermode=multiply]\n"
                        "[lyc id=6 file=glow]\n[lyprop id=6 left=108 top=64 layermode=screen alpha=160]\n"
                        "[flip]\n[@]\n",
                  1),
        "");
    ExpectGoldenFrame(Shot(0), "modes");
}

TEST_F(LayerFrames, MasksFadeTheImageFromLeftToRight)
{
    // Masked: the arrow (with its own alpha), the stripes (colour only) and
    // a turned, faded arrow. A colour mask is refused with the layer; a
    // mask of another size leaves the layer unmasked.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=arrow mask=mask]\n[lyprop id=1 left=10 top=10]\n"
                        "[lyc id=2 file=stripes mask=mask]\n[lyprop id=2 left=60 top=10]\n"
                        "[lyc id=3 file=arrow mask=mask]\n[lyprop id=3 left=110 top=10 rotate=30 alpha=160]\n"
                        "[lyc id=4 file=arrow mask=mask_colour]\n[lyprop id=4 left=10 top=70]\n"
                        "[lyc id=5 file=stripes mask=mask_small]\n[lyprop id=5 left=60 top=70]\n"
                        "[flip]\n[@]\n",
                  1),
        "main.iet(8): [lyc mask=\"mask_colour\"] 指定されたファイルは見つからないか、非対応形式です。\n"
        "main.iet(9): [lyprop id=\"4\"] 指定されたレイヤーが見つかりません。\n");
    ExpectGoldenFrame(Shot(0), "masks");
}

TEST_F(LayerFrames, RootMovesEverything)
{
    // The band the moved root uncovers at the left and top is cleared.
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=1 file=arrow]\n[lyprop id=1 left=20 top=20]\n"
                        "[lyc id=g.a file=tile]\n[lyprop id=g.a left=90 top=50]\n"
                        "[flip]\n[@]\n"
                        "[lyprop id=! left=30 top=20]\n"
                        "[flip]\n[@]\n",
                  2),
        "");
    ExpectGoldenFrame(Shot(0), "root-before");
    ExpectGoldenFrame(Shot(1), "root-moved");
}

TEST_F(LayerFrames, GroupsMoveFadeAndGoTogether)
{
    EXPECT_EQ(RunStages("[lyc id=0 file=bg]\n"
                        "[lyc id=g.1 file=tile]\n"
                        "[lyc id=g.2 file=arrow]\n[lyprop id=g.2 left=30 top=30]\n"
                        "[lyc id=g.sub.1 file=bar]\n[lyprop id=g.sub.1 top=60]\n"
                        "[lyprop id=g left=20 top=10 alpha=160]\n"
                        "[lyprop id=g.sub rotate=-20]\n"
                        "[lyc id=h file=arrow]\n[lyprop id=h left=110 top=80]\n"
                        "[flip]\n[@]\n"
                        "[lydel id=g]\n"
                        "[flip]\n[@]\n",
                  2),
        "");
    ExpectGoldenFrame(Shot(0), "groups");
    ExpectGoldenFrame(Shot(1), "groups-removed");
}

// The engine in a window whose aspect differs from the game's.
class LayerScreenFit : public LayerEngineTest {
protected:
    void ShowScene()
    {
        Write("main.iet",
            "[lyc id=0 file=bg]\n"
            "[lyc id=1 file=arrow]\n[lyprop id=1 left=60 top=45]\n"
            "[flip]\n[stop]\n");
        Start();
        Frame();
    }
};

TEST_F(LayerScreenFit, WiderWindowGetsBarsLeftAndRightAndScales)
{
    // 320 by 180 for a game of 160 by 120: scale 1.5, bars of 40 pixels.
    OpenWindow(320, 180);
    ShowScene();
    ExpectGoldenFrame(*RenderFrame(), "pillarbox");

    // The arrow's centre, (80, 60) in the game, is at (160, 90) in the
    // window; the bars are not the game.
    int clicks = 0;
    Layer("1")->SetOnClick([&clicks] { ++clicks; });
    m_device.m_cursor = {160, 90};
    Frame({LeftButton});
    EXPECT_EQ(clicks, 1);
    m_device.m_cursor = {20, 90};
    Frame({LeftButton});
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayerScreenFit, TallerWindowGetsBarsAboveAndBelow)
{
    OpenWindow(160, 150);
    ShowScene();
    ExpectGoldenFrame(*RenderFrame(), "letterbox");
}

// The engine in a window of the game's size, its frames checked pixel by
// pixel.
class LayerPixels : public LayerEngineTest {
protected:
    // Blue, green and red of the frame's pixel.
    static std::uint32_t ColourAt(ISurface& frame, int x, int y)
    {
        frame.Lock();
        const std::uint32_t colour = frame.GetPixel(CPoint(x, y)) & 0xFFFFFFu;
        frame.Unlock();
        return colour;
    }
    // Every channel within tolerance: bilinear filtering may round
    // neighbours of the same colour one apart.
    static bool IsNear(std::uint32_t a, std::uint32_t b, int tolerance = 2)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference = static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
            if (difference > tolerance || difference < -tolerance)
                return false;
        }
        return true;
    }
};

TEST_F(LayerPixels, EnlargedLayerCoversItsWholeAreaUpToTheTopAndLeftEdges)
{
    // The tile (48 pixels square, uniform rows) doubled about its top left
    // corner covers (0, 0) to (95, 95), over the grey grid lines of the
    // background along the screen's top and left edges.
    Write("main.iet",
        "[lyc id=0 file=bg]\n"
        "[lyc id=1 file=tile]\n[lyprop id=1 anchorx=0 anchory=0 xscale=200 yscale=200]\n"
        "[flip]\n[stop]\n");
    Start();
    Frame();
    const std::unique_ptr<ISurface> frame = RenderFrame();
    for (int i = 0; i < 96; ++i) {
        EXPECT_TRUE(IsNear(ColourAt(*frame, i, 0), ColourAt(*frame, i, 1))) << "top edge, column " << i;
        EXPECT_TRUE(IsNear(ColourAt(*frame, 0, i), ColourAt(*frame, 1, i))) << "left edge, row " << i;
    }
    // The tile's warm colour reaches the corner, and nothing beyond its
    // right and bottom edges.
    EXPECT_TRUE(IsNear(ColourAt(*frame, 0, 0), 0xE69646u)) << std::hex << ColourAt(*frame, 0, 0);
    EXPECT_TRUE(IsNear(ColourAt(*frame, 95, 95), 0xE69646u)) << std::hex << ColourAt(*frame, 95, 95);
    EXPECT_FALSE(IsNear(ColourAt(*frame, 96, 50), 0xE69646u));
    EXPECT_FALSE(IsNear(ColourAt(*frame, 50, 96), 0xE69646u));
}

TEST_F(LayerPixels, BandUncoveredByTheMovedRootShowsTheClearColour)
{
    // The tile covers (0, 0) to (47, 47); moving the root by (30, 20)
    // uncovers a band where the tile was drawn before.
    Write("main.iet",
        "[lyc id=0 file=tile]\n[flip]\n[@]\n"
        "[lyprop id=! left=30 top=20]\n[flip]\n[@]\n"
        "[lyprop id=! left=0 top=0]\n[flip]\n[stop]\n");
    Start();
    Frame();
    RenderFrame();
    const std::uint32_t warm = 0xE69646u;
    EXPECT_EQ(ColourAt(*RenderFrame(), 0, 0), warm);

    Frame({Enter});
    const std::unique_ptr<ISurface> moved = RenderFrame();
    EXPECT_EQ(ColourAt(*moved, 70, 60), warm) << "the tile moved with the root";
    for (const auto& [x, y] : {std::pair {0, 0}, {29, 47}, {47, 19}, {10, 60}, {100, 5}})
        EXPECT_EQ(ColourAt(*moved, x, y), 0u) << x << ", " << y;

    // With the root in place nothing is uncovered that a frame must clear:
    // the frame draws over what the target held.
    Frame({Enter});
    ISurface& target = *Graphics().GetRenderer().GetRenderTarget();
    target.Lock();
    target.Fill(0xFF102030u);
    target.Unlock();
    const std::unique_ptr<ISurface> back = RenderFrame();
    EXPECT_EQ(ColourAt(*back, 0, 0), warm);
    EXPECT_EQ(ColourAt(*back, 100, 100), 0x102030u);
}

}  // namespace
}  // namespace navarel::test
