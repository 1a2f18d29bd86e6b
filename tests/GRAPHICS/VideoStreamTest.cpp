#include "GRAPHICS/CVideoStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace navarel {
namespace {

using platform::CVideoInfo;
using platform::CVideoPicture;
using platform::IVideoDecoder;

// A decoder of a made-up file: a picture every 100 ms (one pixel whose blue
// byte is the picture's number) with 100 ms of sound before each picture,
// for the given number of pictures. With endless sound it never gives more
// than the first picture. While held, it waits before each piece.
class CScriptedDecoder final : public IVideoDecoder {
public:
    static constexpr int kSoundRate = 1000;

    CScriptedDecoder(int pictures, bool endlessSound, std::atomic<bool>* hold = nullptr)
        : m_pictures(pictures), m_endlessSound(endlessSound), m_hold(hold)
    {
        m_info = {1, 1, 100, true};
    }
    bool Open(std::unique_ptr<platform::IVideoInput>, int, std::string&) override { return false; }
    const CVideoInfo& GetInfo() const override { return m_info; }
    Output DecodeNext(CVideoPicture& picture, std::vector<float>& sound, std::string&) override
    {
        while (m_hold != nullptr && m_hold->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_next >= m_pictures)
            return Output::End;
        if (!m_soundGiven || (m_endlessSound && m_next > 0)) {
            m_soundGiven = true;
            sound.assign(2 * kSoundRate / 10, static_cast<float>(m_next));
            return Output::Sound;
        }
        m_soundGiven = false;
        picture.width = 1;
        picture.height = 1;
        picture.timeMs = m_next * 100;
        picture.pixels.assign(4, 255);
        picture.pixels[0] = static_cast<std::uint8_t>(m_next);
        ++m_next;
        return Output::Picture;
    }

private:
    CVideoInfo m_info;
    int m_pictures;
    bool m_endlessSound;
    std::atomic<bool>* m_hold;
    int m_next = 0;
    bool m_soundGiven = false;
};

CVideoStream::CLimits SmallLimits()
{
    CVideoStream::CLimits limits;
    limits.pictures = 2;
    limits.pictureBytes = 16;
    limits.soundFrames = 300;
    limits.maxSoundFrames = 1000;
    limits.startSoundFrames = 50;
    return limits;
}

TEST(VideoStream, FrameExactGivesThePictureDueAtEachTime)
{
    CVideoStream stream(std::make_unique<CScriptedDecoder>(10, false), CVideoStream::Timing::FrameExact, SmallLimits());
    ASSERT_TRUE(stream.IsReady());
    CVideoPicture picture;
    // time -> the picture shown then (or none new)
    const struct {
        std::int64_t time;
        int picture;
    } steps[] = {{0, 0}, {50, -1}, {99, -1}, {100, 1}, {350, 3}, {351, -1}, {999, 9}};
    for (const auto& step : steps) {
        const bool taken = stream.TakePicture(step.time, picture);
        EXPECT_EQ(taken, step.picture >= 0) << "at " << step.time;
        if (taken)
            EXPECT_EQ(picture.pixels[0], step.picture) << "at " << step.time;
    }
    EXPECT_EQ(stream.GetPicturesEndMs(), 1000);
}

TEST(VideoStream, FrameExactSoundFollowsInFileOrderAndEnds)
{
    CVideoStream stream(std::make_unique<CScriptedDecoder>(3, false), CVideoStream::Timing::FrameExact, SmallLimits());
    std::vector<float> sound(2 * 1000);
    // Three pieces of 100 frames, each filled with the number of the
    // picture that follows it.
    ASSERT_EQ(stream.TakeSound(sound.data(), 150), 150);
    EXPECT_EQ(sound[0], 0.0f);
    EXPECT_EQ(sound[2 * 149], 1.0f);
    EXPECT_EQ(stream.TakeSound(sound.data(), 1000), 150);
    EXPECT_EQ(sound[2 * 149], 2.0f);
    CVideoPicture picture;
    EXPECT_TRUE(stream.TakePicture(1000, picture));
    EXPECT_TRUE(stream.IsDrained());
}

TEST(VideoStream, RealTimeNeverWaitsForTheWorker)
{
    std::atomic<bool> hold {true};
    CVideoStream stream(
        std::make_unique<CScriptedDecoder>(10, false, &hold), CVideoStream::Timing::RealTime, SmallLimits());
    CVideoPicture picture;
    std::vector<float> sound(200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.IsReady());
    EXPECT_FALSE(stream.TakePicture(500, picture));
    EXPECT_EQ(stream.TakeSound(sound.data(), 100), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    hold = false;
    while (!stream.IsReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(stream.TakePicture(0, picture));
}

TEST(VideoStream, MemoryStaysBoundedWhenOneKindRunsAhead)
{
    // Endless sound after the first picture: the worker goes on decoding
    // while it lacks pictures, but keeps no more sound than the hard limit.
    CVideoStream stream(
        std::make_unique<CScriptedDecoder>(1000000, true), CVideoStream::Timing::RealTime, SmallLimits());
    while (!stream.IsReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<float> sound(2 * 5000);
    EXPECT_LE(stream.TakeSound(sound.data(), 5000), 1000);
}

}  // namespace
}  // namespace navarel
