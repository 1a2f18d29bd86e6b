/*
 * Tests CPendingAudioDevice, which gets its real device from an opener callback, by making the
 * opener wait on a promise until the test releases it. The CLoggedDevice it returns writes every
 * Start, Stop, Poll and its own destruction into a CDeviceLog that the tests read back. The tests
 * cover four cases: a Start made before the device is open is held back until it opens, Poll picks
 * up the opened device by itself, a Stop made before opening cancels the held Start, and deleting
 * the wrapper waits for the opener and then destroys the device.
 */
#include "PLATFORM/CPendingAudioDevice.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace navarel::platform {
namespace {

// What happened to the device the opener made.
struct CDeviceLog {
    // Set by Start and cleared by Stop, so the tests can see which source the wrapper passed on,
    // if any.
    IAudioSource* started = nullptr;
    int starts = 0;
    int stops = 0;
    int polls = 0;
    bool destroyed = false;
};

class CLoggedDevice : public IAudioDevice {
public:
    explicit CLoggedDevice(CDeviceLog& log) : m_log(log) { }
    // Lets the lifetime test see that the wrapper destroyed the device once the opener returned
    // it.
    ~CLoggedDevice() override { m_log.destroyed = true; }
    // The fixed 44100 and 512 are what the tests compare the wrapper's answers against, which
    // shows the answers came from this device.
    int GetSampleRate() const override { return 44100; }
    int GetBufferFrames() const override { return 512; }
    void Start(IAudioSource& source) override
    {
        m_log.started = &source;
        ++m_log.starts;
    }
    void Stop() override
    {
        m_log.started = nullptr;
        ++m_log.stops;
    }
    void Poll() override { ++m_log.polls; }

private:
    CDeviceLog& m_log;
};

class CSilence : public IAudioSource {
public:
    // Renders nothing; the tests only compare its address.
    void Render(float*, int) override { }
};

// A device whose opening goes on until the test lets it finish.
class PendingAudioDevice : public testing::Test {
protected:
    // Members are built in declaration order, so m_log and m_release exist before m_device is
    // built and its opener can reach them.
    PendingAudioDevice()
        : m_device([this] {
              m_release.get_future().wait();
              return std::make_unique<CLoggedDevice>(m_log);
          })
    {
    }
    // Runs before the members are destroyed, so the opener is released before m_device's
    // destructor, which waits for it.
    ~PendingAudioDevice() override { LetOpen(); }

    void LetOpen()
    {
        // A promise throws std::future_error if it is given a value twice, so the flag lets a test
        // call this before the destructor calls it again.
        if (!m_released)
            m_release.set_value();
        m_released = true;
    }

    CDeviceLog m_log;
    std::promise<void> m_release;
    bool m_released = false;
    CPendingAudioDevice m_device;
    CSilence m_source;
};

TEST_F(PendingAudioDevice, ASourceStartedWhileOpeningStartsOnTheDeviceOnceItIsOpen)
{
    m_device.Start(m_source);
    m_device.Poll();
    EXPECT_EQ(m_log.starts, 0);
    LetOpen();
    // The rate needs the device, so it waits for the opening.
    EXPECT_EQ(m_device.GetSampleRate(), 44100);
    EXPECT_EQ(m_device.GetBufferFrames(), 512);
    EXPECT_EQ(m_log.started, &m_source);
    EXPECT_EQ(m_log.starts, 1);
    m_device.Poll();
    EXPECT_EQ(m_log.polls, 1);
    m_device.Stop();
    EXPECT_EQ(m_log.started, nullptr);
}

TEST_F(PendingAudioDevice, PollTakesTheOpenedDeviceWithoutBeingAsked)
{
    m_device.Start(m_source);
    LetOpen();
    // The Poll that finds the device open starts the source and polls it, so a count of 1 shows
    // that earlier Polls were not passed on.
    while (m_log.starts == 0) {
        m_device.Poll();
        std::this_thread::yield();
    }
    EXPECT_EQ(m_log.started, &m_source);
    EXPECT_EQ(m_log.polls, 1);
}

TEST_F(PendingAudioDevice, ASourceStoppedWhileOpeningNeverStarts)
{
    m_device.Start(m_source);
    m_device.Stop();
    LetOpen();
    EXPECT_EQ(m_device.GetSampleRate(), 44100);
    // Neither the cancelled Start nor its Stop reached the opened device.
    EXPECT_EQ(m_log.starts, 0);
    EXPECT_EQ(m_log.stops, 0);
}

// Not a fixture test, because the promise has to be set from another thread while reset() is
// blocked.
TEST(PendingAudioDeviceLifetime, DeletedWhileOpeningItWaitsAndClosesTheDevice)
{
    CDeviceLog log;
    std::promise<void> release;
    auto device = std::make_unique<CPendingAudioDevice>([&release, &log] {
        release.get_future().wait();
        return std::make_unique<CLoggedDevice>(log);
    });
    // Releases the opener 20 ms later, so reset() is still waiting for it when it runs.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    // Returns only after the opener has finished, and the device it returned has been destroyed.
    device.reset();
    EXPECT_TRUE(log.destroyed);
    EXPECT_EQ(log.starts, 0);
    releaser.join();
}

}  // namespace
}  // namespace navarel::platform
