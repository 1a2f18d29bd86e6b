// Golden-frame tests of transitions and frame animations: small games of 160
// by 120 pixels (images from tests/data/ENGINE/layers, made by
// make_images.py and make_motion_images.py) run headless through the built
// program, and screenshots taken at chosen frames are compared exactly with
// the goldens there (NAVAREL_UPDATE_GOLDENS=1 writes them instead; see
// LayerFrameTest.cpp).
//
// The headless clock advances 1000/60 ms a frame. A scenario's first blocks
// run in frame 1, and a tween registered there is first advanced in frame 2,
// so a transition of 1000 ms is at its middle in frame 32.

#include "LayerTestSupport.h"

#include "support/RunCommand.h"

#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

class TransitionFrames : public ::testing::Test {
protected:
    TransitionFrames()
    {
        for (const auto& entry : std::filesystem::directory_iterator(LayerTestData())) {
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), m_folder.GetPath() / entry.path().filename());
        }
        m_folder.WriteFile("system.ini",
            "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    }

    // Runs the scenario for frames, with screenshots at the frames given,
    // and returns what the engine logged.
    std::string Run(const std::string& script, int frames, const std::vector<int>& shots)
    {
        m_folder.WriteFile("main.iet", script);
        std::string command = std::string(NAVAREL_PROGRAM) + m_runOptions +
            " --game=" + ShellQuoted(m_folder.GetPath().string()) + " --frames=" + std::to_string(frames);
        for (const int frame : shots)
            command += " --screenshot=" + std::to_string(frame) + ":" + ShellQuoted(Shot(frame).string());
        const CommandResult result = RunCommand(command);
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.output;
    }
    std::filesystem::path Shot(int frame) const
    {
        return m_folder.GetPath() / ("frame" + std::to_string(frame) + ".png");
    }

    void SetUp() override { PrepareProgramRun(m_runOptions); }

    TemporaryGameFolder m_folder;
    // Headless, or on the display for the GPU renderer.
    std::string m_runOptions;
};

// The old picture (bg) is on the screen, the new one (scene) staged.
constexpr const char* kStaged = "[lyc id=0 file=bg]\n[flip]\n[lyc id=0 file=scene]\n";

TEST_F(TransitionFrames, CrossFadeAtItsMiddleThenTheNewPicture)
{
    EXPECT_EQ(Run(std::string(kStaged) + "[trans type=1 time=1000]\n[stop]\n", 70, {1, 32, 65}), "");
    ExpectGoldenFrame(Shot(1), "motion-old");
    ExpectGoldenFrame(Shot(32), "motion-crossfade-middle");
    ExpectGoldenFrame(Shot(65), "motion-new");
}

TEST_F(TransitionFrames, RuleWipeWithoutVaguenessHasAHardEdge)
{
    // At the middle the progress is 127: the left half of the ramp (rule
    // values up to 127) shows the new picture, the rest the old one.
    EXPECT_EQ(
        Run(std::string(kStaged) + "[trans type=2 rule=rule_ramp time=1000 vague=0]\n[stop]\n", 70, {32, 65}), "");
    ExpectGoldenFrame(Shot(32), "motion-rule-hard");
    ExpectGoldenFrame(Shot(65), "motion-new");
}

TEST_F(TransitionFrames, RuleWipeWithVaguenessHasASoftEdge)
{
    EXPECT_EQ(
        Run(std::string(kStaged) + "[trans type=2 rule=rule_ramp time=1000 vague=40]\n[stop]\n", 70, {32, 65}), "");
    ExpectGoldenFrame(Shot(32), "motion-rule-soft");
    ExpectGoldenFrame(Shot(65), "motion-new");
}

TEST_F(TransitionFrames, SmallRuleIsTiledFromTheTopLeft)
{
    EXPECT_EQ(Run(std::string(kStaged) + "[trans type=2 rule=rule_tile time=1000 vague=0]\n[stop]\n", 40, {32}), "");
    ExpectGoldenFrame(Shot(32), "motion-rule-tiled");
}

TEST_F(TransitionFrames, ColourRuleIsRefusedAndNothingChanges)
{
    EXPECT_EQ(Run(std::string(kStaged) + "[trans type=2 rule=rule_colour time=1000 vague=0]\n[stop]\n", 40, {32}),
        "main.iet(4): エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。\n");
    ExpectGoldenFrame(Shot(32), "motion-old");
}

TEST_F(TransitionFrames, ResetFadesTheOldScreenOut)
{
    // The reset in frame 1 removes the layers and boots again (a "g."
    // variable outlives it); the old screen fades out over the empty new
    // one in a second, then the boot script goes on with the scene.
    EXPECT_EQ(Run("[if estimate=\"$g.booted!=1\"]\n[var name=g.booted data=1]\n[lyc id=0 file=bg]\n[flip]\n[reset]\n"
                  "[/if]\n"
                  "[lyc id=0 file=scene]\n[flip]\n[stop]\n",
                  70, {32, 65}),
        "");
    ExpectGoldenFrame(Shot(32), "motion-reset-middle");
    ExpectGoldenFrame(Shot(65), "motion-new");
}

TEST_F(TransitionFrames, AnimationLoopsAtItsEndMarker)
{
    // Frames at 0, 100 and 200 ms and the loop marker at 300 ms: about 50 ms
    // into each frame's time, then 50 ms into the second period.
    EXPECT_EQ(Run("[lyc id=0 file=bg]\n"
                  "[anime id=1 mode=init file=arrow left=20 top=20]\n"
                  "[anime id=1 mode=add file=stripes time=100 left=60 top=40]\n"
                  "[anime id=1 mode=add file=ring time=200 left=100 top=60]\n"
                  "[anime id=1 mode=end time=300]\n"
                  "[flip]\n[stop]\n",
                  25, {4, 10, 16, 22}),
        "");
    ExpectGoldenFrame(Shot(4), "motion-anime-0");
    ExpectGoldenFrame(Shot(10), "motion-anime-1");
    ExpectGoldenFrame(Shot(16), "motion-anime-2");
    ExpectGoldenFrame(Shot(22), "motion-anime-0");
}

}  // namespace
}  // namespace navarel::test
