/*
 * Drives a CVideoPlayer over a short test video with frame-exact timing and checks the picture
 * shown after each Update, the sound taken and the stop at the end. A second test checks that a
 * file that is no video stops a player that was playing. The fixture builds the player from a
 * surface factory and a decoder-creating function, so each test starts with a fresh, stopped
 * player.
 */
#include "DISPLAY/CPoint.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CVideoPlayer.h"
#include "GRAPHICS/ISurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

std::shared_ptr<CFile> OpenTestVideo(const std::string& name)
{
    auto file = std::make_shared<CFile>();
    // Open gives false on success. A failed open is only reported here: the file is still
    // returned.
    EXPECT_FALSE(file->Open(std::string(NAVAREL_TEST_DATA) + "/video/" + name));
    return file;
}

// The red of the picture shown; the test video's picture n has red 25n.
int ShownRed(const CVideoPlayer& player)
{
    // Dereferences without a check, so this is called only while a picture is shown. It reads the
    // pixel at (32, 24), inside the 64x48 picture.
    ISurface& picture = *player.GetPicture();
    picture.Lock();
    const std::uint32_t pixel = picture.GetPixel(CPoint(32, 24));
    picture.Unlock();
    // The shift binds tighter than the mask, so this takes bits 16 to 23, the red byte.
    return static_cast<int>(pixel >> 16 & 0xFF);
}

class VideoPlayer : public ::testing::Test {
protected:
    VideoPlayer()
        : m_player(
              m_surfaces, [] { return platform::CreateVideoDecoder(); }, Settings())
    {
    }

    static CVideoPlayer::CSettings Settings()
    {
        CVideoPlayer::CSettings settings;
        settings.timing = CVideoStream::Timing::FrameExact;
        settings.soundRate = 48000;
        return settings;
    }

    // m_surfaces is declared before m_player so it exists when the player's constructor receives
    // it.
    CSurfaceFactory m_surfaces;
    CVideoPlayer m_player;
};

TEST_F(VideoPlayer, ShowsThePictureDueAtEachFrameTimeAndStopsAtTheEnd)
{
    std::string error;
    ASSERT_FALSE(m_player.Play(OpenTestVideo("h264_aac.mp4"), error)) << error;
    ASSERT_NE(m_player.GetPicture(), nullptr);
    EXPECT_EQ(m_player.GetPicture()->GetWidth(), 64);
    EXPECT_EQ(m_player.GetPicture()->GetHeight(), 48);
    // The clock starts at the first update (frame time 5000).
    const struct {
        std::uint32_t now;
        bool changed;
        int picture;
    } frames[] = {{5000, true, 0}, {5050, false, 0}, {5100, true, 1}, {5351, true, 3}, {5999, true, 9}};
    for (const auto& frame : frames) {
        EXPECT_EQ(m_player.Update(frame.now), frame.changed) << "at " << frame.now;
        ASSERT_TRUE(m_player.IsPlaying());
        EXPECT_NEAR(ShownRed(m_player), 25 * frame.picture, 12) << "at " << frame.now;
    }
    // The sound follows the clock: about a second of it, then the end.
    std::vector<float> sound(2 * 48000 * 2);
    // Each frame holds two floats, which is why the buffer has twice 96000 entries. About 999 ms
    // have passed at 48000 frames per second, so roughly 48000 frames come back, give or take
    // 2400.
    const int frames48k = m_player.TakeSound(sound.data(), 48000 * 2);
    EXPECT_NEAR(frames48k, 48000, 2400);
    m_player.Update(6000);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetPicture(), nullptr);
}

TEST_F(VideoPlayer, AFileThatIsNoVideoLeavesThePlayerStopped)
{
    std::string error;
    ASSERT_FALSE(m_player.Play(OpenTestVideo("h264_aac.mp4"), error)) << error;
    // Play gives true on failure, with text in error, and the video that was playing is not left
    // running.
    EXPECT_TRUE(m_player.Play(OpenTestVideo("rgb.mja"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetPicture(), nullptr);
}

}  // namespace
}  // namespace navarel
