#include "LayerTestSupport.h"
#include "SoundTestSupport.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "GRAPHICS/CGraphicContext.h"
#include "SAVE/CSaveData.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace navarel::test {
namespace {

// The keys of the skip cases: the mouse buttons and Enter.
constexpr int LeftClick = 1;
constexpr int RightClick = 2;
constexpr int EnterKey = 13;

std::string ReadVideo(const std::string& name)
{
    std::ifstream in(std::string(NAVAREL_TEST_DATA) + "/video/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game of 160x120 with the test videos, on a virtual clock, so every frame
// shows exactly the picture due at its time. The test video is 64x48, so
// it fills the window at 2.5 times its size; picture n (every 100 ms) has
// red 25n, green 128 and blue 255 - 25n.
class VideoTags : public LayerEngineTest {
protected:
    VideoTags()
    {
        auto clock = std::make_unique<CVirtualTimeSource>();
        m_clock = clock.get();
        CTimer::GetInstance().SetTimeSource(std::move(clock));
        for (const char* name : {"h264_aac.mp4", "sound_only.ogg", "rgb.mja"})
            Write(name, ReadVideo(name));
        Write("broken.mp4", "not a video at all");
        Write("broken.mja", "MJA but nothing else");
    }
    ~VideoTags() override { CTimer::DeleteInstance(); }

    bool IsVideoShown() { return Graphics().HasFullWindowPicture(); }
    std::uint32_t CentrePixel()
    {
        const std::unique_ptr<ISurface> frame = RenderFrame();
        return frame->GetPixel(CPoint(GameWidth / 2, GameHeight / 2)) & 0xFFFFFF;
    }
    std::int32_t ClickSkip() { return Engine().GetVariables().GetInt("s.clickskip"); }

    // Owned by the timer.
    CVirtualTimeSource* m_clock = nullptr;
};

TEST_F(VideoTags, AFullWindowVideoShowsEachPictureAtItsTimeAndEndsTheWait)
{
    Write("main.iet", "[video file=h264_aac.mp4 skip=0]\n[stop]\n");
    Start();
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Video);
    EXPECT_TRUE(IsVideoShown());
    // The clock starts at the next frame with the first picture.
    Frame();
    for (int frame = 1; frame <= 20; ++frame)
        Frame();
    // 20 frames of 17 ms later: 340 ms, picture 3.
    const std::uint32_t pixel = CentrePixel();
    EXPECT_NEAR(static_cast<int>(pixel >> 16), 75, 12);
    EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 128, 12);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 180, 12);

    int frames = 21;
    while (State() == CNavarel::WaitState::Video && frames < 200) {
        Frame();
        ++frames;
    }
    // One second of pictures at 17 ms a frame; the wait ends with the
    // frame, and the script goes on at the next.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 62);
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Stopped);
    EXPECT_FALSE(IsVideoShown());
    EXPECT_EQ(ClickSkip(), 0);
}

// The skip parameter, the key pressed while the video plays, and whether
// the key cuts it short.
struct CSkipCase {
    const char* skip;
    int key;
    bool cut;
};

class VideoSkip : public VideoTags, public ::testing::WithParamInterface<CSkipCase> { };

TEST_P(VideoSkip, TheSkipSettingSaysWhoMayCutTheVideoShort)
{
    const CSkipCase& skip = GetParam();
    Write("main.iet",
        std::string("[video file=h264_aac.mp4") + (skip.skip ? std::string(" skip=") + skip.skip : "") + "]\n[stop]\n");
    Start();
    Frame();
    Frame();
    Frame({skip.key});
    EXPECT_EQ(State() != CNavarel::WaitState::Video, skip.cut);
    EXPECT_EQ(IsVideoShown(), !skip.cut);
    EXPECT_EQ(ClickSkip(), skip.cut ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, VideoSkip,
    ::testing::Values(CSkipCase {nullptr, LeftClick, true}, CSkipCase {nullptr, RightClick, false},
        CSkipCase {"1", EnterKey, true}, CSkipCase {"2", LeftClick, false}, CSkipCase {"2", RightClick, true},
        CSkipCase {"0", LeftClick, false}, CSkipCase {"0", RightClick, false}, CSkipCase {"x", LeftClick, false}));

TEST_F(VideoTags, ActiveSkippingCutsTheVideoShortInSettingOne)
{
    Write("main.iet", "[video file=h264_aac.mp4]\n[stop]\n");
    Start();
    Frame();
    Frame({Control});
    EXPECT_NE(State(), CNavarel::WaitState::Video);
    EXPECT_EQ(ClickSkip(), 1);
}

TEST_F(VideoTags, AFileThatCannotPlayEndsTheWaitAtTheNextFrameSilently)
{
    for (const char* file : {"missing.mp4", "broken.mp4", "sound_only.ogg"}) {
        Write("main.iet", std::string("[video file=") + file + " skip=0]\n[stop]\n");
        Start();
        std::string log = Frame();
        EXPECT_EQ(State(), CNavarel::WaitState::Video) << file;
        log += Frame();
        EXPECT_NE(State(), CNavarel::WaitState::Video) << file;
        EXPECT_FALSE(IsVideoShown()) << file;
        EXPECT_EQ(log, "") << file;
    }
}

TEST_F(VideoTags, ANewVideoReplacesThePlayingOne)
{
    Write("main.iet", "[video file=h264_aac.mp4 skip=0]\n[stop]\n");
    Start();
    Frame();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_TRUE(Engine().ExecuteBlock(
        CScriptBlock(CScriptBlock::Type::Tag, 9, "video", {{"file", "h264_aac.mp4"}, {"skip", "0"}}),
        CNavarel::Restoring::No));
    // The new one starts from its first picture and plays its whole second.
    int frames = 0;
    while (State() == CNavarel::WaitState::Video && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 59);
}

TEST_F(VideoTags, AVideoLayerPlaysTheMotionPictureAndIsItsOwnRecipe)
{
    Write("main.iet", "[video id=mv file=rgb left=3]\n[flip]\n[stop]\n");
    Start();
    // A video layer made ends the frame, as the tag's answer says.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Engine().GetCaret().m_index, 1);
    EXPECT_EQ(Frame(), "");
    const std::shared_ptr<CNavarelLayer> layer = Layer("mv");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(State(), CNavarel::WaitState::Video);
    const auto& recipe = Engine().GetSaveData().GetLayerRecipes().at("mv");
    ASSERT_EQ(recipe.size(), 1u);
    EXPECT_EQ(recipe[0].GetName(), "video");
    // 8x8 frames anchored at their centre, shown at the top-left corner
    // (no property is applied): the first frame is red.
    const std::unique_ptr<ISurface> frame = RenderFrame();
    EXPECT_NEAR(static_cast<int>(frame->GetPixel(CPoint(2, 2)) >> 16 & 0xFF), 255, 8);
    EXPECT_NEAR(static_cast<int>(frame->GetPixel(CPoint(2, 2)) & 0xFF), 0, 8);
}

// A scaled or turned layer draws a copy of its picture made for its
// transform: each new picture of the motion picture must make a new copy.
TEST_F(VideoTags, AScaledOrTurnedVideoLayerShowsEachPicture)
{
    for (const char* transform : {"xscale=300 yscale=300", "rotate=90"}) {
        SCOPED_TRACE(transform);
        Write("main.iet",
            std::string("[video id=mv file=rgb]\n[lyprop id=mv left=20 top=20 ") + transform + "]\n[flip]\n[stop]\n");
        Start();
        // The tag's frame, then the flip's.
        Frame();
        Frame();
        std::vector<std::uint32_t> shown;
        for (int frame = 0; frame < 40; ++frame) {
            // The motion picture runs on the timer, which the frame pacing
            // would advance.
            m_clock->Advance(17 << 10);
            Frame();
            // The layer's centre stays where it is under its transform.
            const std::uint32_t pixel = RenderFrame()->GetPixel(CPoint(24, 24)) & 0xFFFFFF;
            if (shown.empty() || pixel != shown.back())
                shown.push_back(pixel);
        }
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_NEAR(static_cast<int>(shown[0] >> 16), 255, 8);
        EXPECT_NEAR(static_cast<int>(shown[1] >> 8 & 0xFF), 255, 8);
        EXPECT_NEAR(static_cast<int>(shown[2] & 0xFF), 255, 8);
    }
}

TEST_F(VideoTags, VideoLayerFailuresAreReportedAndKeepTheOldLayer)
{
    Write("main.iet",
        "[video id=mv file=rgb.mja]\n"
        "[video id=mv file=nothing]\n"
        "[video id=mv file=broken]\n[stop]\n");
    Start();
    std::string log = Frame();
    log += Frame();
    EXPECT_NE(log.find("main.iet(2): [video file=\"nothing\"] 指定されたファイルは見つかりません。"), std::string::npos)
        << log;
    EXPECT_NE(log.find("main.iet(3): [video file=\"broken\"] 指定されたファイルは非対応形式です。"), std::string::npos)
        << log;
    ASSERT_NE(Layer("mv"), nullptr);
    const auto& recipe = Engine().GetSaveData().GetLayerRecipes().at("mv");
    ASSERT_EQ(recipe.size(), 1u);
    ASSERT_NE(recipe[0].FindParam("file"), nullptr);
    EXPECT_EQ(*recipe[0].FindParam("file"), "rgb.mja");
}

TEST_F(VideoTags, RestoringAVideoLayerBuildsItWithoutRecordingIt)
{
    Write("main.iet", "[stop]\n");
    Start();
    Frame();
    EXPECT_TRUE(Engine().ExecuteBlock(
        CScriptBlock(CScriptBlock::Type::Tag, 1, "video", {{"id", "mv"}, {"file", "rgb"}}), CNavarel::Restoring::Yes));
    EXPECT_NE(Layer("mv"), nullptr);
    EXPECT_FALSE(Engine().GetSaveData().GetLayerRecipes().contains("mv"));
}

}  // namespace
}  // namespace navarel::test

namespace navarel::test {
namespace {

// The video's sound as the sound output plays it, on a virtual clock.
class VideoSound : public SoundEngineTest {
protected:
    VideoSound()
    {
        CTimer::GetInstance().SetTimeSource(std::make_unique<CVirtualTimeSource>());
        Write("tone.mp4", ReadVideo("h264_aac.mp4"));
        Write("main.iet", "[video file=tone.mp4 skip=0]\n[stop]\n");
    }
    ~VideoSound() override { CTimer::DeleteInstance(); }

    // What a run of the video sounds like, with the music's master volume.
    std::vector<float> HearVideo(std::int32_t musicVolume)
    {
        m_heard.clear();
        StartListening();
        Engine().GetVariables().SetInt("s.bgmvol", musicVolume);
        EXPECT_EQ(Listen(70), "");
        return m_heard;
    }
    static float Loudest(const std::vector<float>& heard, std::size_t first, std::size_t end)
    {
        float loudest = 0.0f;
        for (std::size_t i = first * 2; i < end * 2 && i < heard.size(); ++i)
            loudest = std::max(loudest, std::abs(heard[i]));
        return loudest;
    }
};

TEST_F(VideoSound, TheSoundStartsWithTheFirstPictureAtTheMusicVolumeTheSameEveryRun)
{
    const std::vector<float> heard = HearVideo(1000);
    // The tag runs in the first frame, the video's clock starts in the
    // second, whose time is heard from the third frame's rendering on.
    const std::size_t start = 2 * 17 * SamplesPerMs;
    EXPECT_EQ(Loudest(heard, 0, start), 0.0f);
    // The test tone is a mono sine of amplitude 1/8, which goes to both
    // sides of the stereo output at -3 dB.
    const float level = 0.125f * std::sqrt(0.5f);
    EXPECT_NEAR(Loudest(heard, start, start + 10 * SamplesPerMs), level, 0.01f);
    EXPECT_NEAR(Loudest(heard, start + 500 * SamplesPerMs, start + 510 * SamplesPerMs), level, 0.01f);
    // After its second the video is over and silent again.
    EXPECT_EQ(Loudest(heard, start + 1100 * SamplesPerMs, heard.size() / 2), 0.0f);

    EXPECT_EQ(HearVideo(1000), heard) << "a second run sounds the same";
    EXPECT_EQ(Loudest(HearVideo(0), 0, heard.size() / 2), 0.0f) << "the music's master volume 0 silences it";
}

}  // namespace
}  // namespace navarel::test
