/*
 * Tests the stereo cubic resampler through a helper that feeds the input in pieces of a chosen
 * size, drains all ready output after each piece and flushes at the end. The tests compare the
 * result across piece sizes and check its length, its pitch and its level.
 */
#include "PLATFORM/CCubicResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace navarel::platform {
namespace {

// Resamples the stereo frames, putting them in pieces of piece frames and
// taking the output as it becomes available.
std::vector<float> Resample(const std::vector<float>& input, int inRate, int outRate, int piece)
{
    CCubicResampler resampler(inRate, outRate);
    std::vector<float> output;
    const auto take = [&] {
        // Get is asked for exactly the available count and must return all of it.
        std::vector<float> part(static_cast<std::size_t>(resampler.GetAvailableFrames()) * 2);
        const int got = resampler.Get(part.data(), static_cast<int>(part.size() / 2));
        EXPECT_EQ(got * 2, static_cast<int>(part.size()));
        output.insert(output.end(), part.begin(), part.end());
    };
    const int frames = static_cast<int>(input.size() / 2);
    for (int done = 0; done < frames; done += piece) {
        resampler.Put(input.data() + static_cast<std::size_t>(done) * 2, std::min(piece, frames - done));
        take();
    }
    // Flush followed by one more take collects whatever remains after the final Put; the length
    // test counts on it.
    resampler.Flush();
    take();
    return output;
}

std::vector<float> Sine(int frames, double cyclesPerFrame)
{
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(0.5 * std::sin(2 * M_PI * cyclesPerFrame * i));
        samples.push_back(value);
        // The right channel is the exact negation of the left, which KeepsLevelAndPitch checks
        // sample by sample.
        samples.push_back(-value);
    }
    return samples;
}

TEST(CubicResampler, TheOutputDoesNotDependOnHowTheInputIsSplit)
{
    const std::vector<float> input = Sine(20000, 440.0 / 44100);
    const std::vector<float> whole = Resample(input, 44100, 48000, 20000);
    for (const int piece : {1, 7, 441, 4096}) {
        // Equality is exact: pieces of 1, 7, 441 or 4096 frames must give output bit-identical to
        // a single piece of 20000 frames.
        EXPECT_EQ(Resample(input, 44100, 48000, piece), whole) << piece;
    }
}

TEST(CubicResampler, LengthIsTheInputTimesTheRatioRoundedUp)
{
    const struct {
        int inRate;
        int outRate;
        int frames;
        int expected;
    } cases[] = {{44100, 48000, 44100, 48000}, {44100, 48000, 1, 2}, {96000, 48000, 83734, 41867},
        {22050, 48000, 100, 218}, {32000, 48000, 3, 5}};
    for (const auto& c : cases) {
        const std::vector<float> input(static_cast<std::size_t>(c.frames) * 2, 0.25f);
        EXPECT_EQ(Resample(input, c.inRate, c.outRate, 1000).size(), static_cast<std::size_t>(c.expected) * 2)
            << c.inRate << " to " << c.outRate;
    }
}

TEST(CubicResampler, KeepsLevelAndPitch)
{
    // One second of a 1 kHz tone at 44.1 kHz becomes one second at 48 kHz
    // with 1000 cycles: 2000 sign changes, and the same peak level.
    const std::vector<float> output = Resample(Sine(44100, 1000.0 / 44100), 44100, 48000, 512);
    int changes = 0;
    float peak = 0.0f;
    // Steps over the left samples only, counting sign changes between neighbours and keeping the
    // largest value; each right sample must be the exact negation of its left.
    for (std::size_t i = 2; i < output.size(); i += 2) {
        changes += (output[i - 2] < 0.0f) != (output[i] < 0.0f) ? 1 : 0;
        peak = std::max(peak, output[i]);
        EXPECT_EQ(output[i + 1], -output[i]);
    }
    EXPECT_NEAR(changes, 2000, 2);
    EXPECT_NEAR(peak, 0.5f, 0.005f);
}

TEST(CubicResampler, ClearStartsAgain)
{
    CCubicResampler resampler(22050, 48000);
    const std::vector<float> input(200, 0.5f);
    resampler.Put(input.data(), 100);
    // Clear drops the 100 buffered frames, so neither GetAvailableFrames nor a later Flush yields
    // anything.
    resampler.Clear();
    EXPECT_EQ(resampler.GetAvailableFrames(), 0);
    resampler.Flush();
    EXPECT_EQ(resampler.GetAvailableFrames(), 0);
}

}  // namespace
}  // namespace navarel::platform
