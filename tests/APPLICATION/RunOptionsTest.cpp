/*
 * Exercises CFrontEndOptions::Read together with the getters for the parsed run: platform kind and
 * desktop size, frame limit, input file, screenshot requests, audio output and the leftover
 * command line. Read returns false on success and true on refusal, putting a message in its error
 * argument. Screenshot and audio files come back joined to the current folder, while the input
 * file is kept as given. Refusals are matched by message fragment, so rewording a message breaks
 * the table below.
 */
#include "APPLICATION/CFrontEndOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navarel {
namespace {

TEST(RunOptions, HeadlessRunWithFramesInputAndScreenshots)
{
    CFrontEndOptions options;
    std::string error;
    // Options and a bare argument mix freely: "/s" is not an option and becomes the command line.
    // Screenshot requests keep the order they were given, not frame order.
    ASSERT_FALSE(
        options.Read({"--headless", "--desktop=1280x720", "--frames=300", "--input=clicks.txt", "--screenshot=60:a.png",
                         "/s", "--screenshot=1:dir/b c.png", "--audio-out=out/mix.wav"},
            error))
        << error;
    EXPECT_TRUE(options.IsHeadless());
    const platform::CPlatformSettings settings = options.GetPlatformSettings();
    EXPECT_EQ(settings.m_kind, platform::PlatformKind::Headless);
    EXPECT_EQ(settings.m_desktop, (platform::CIntSize {1280, 720}));
    EXPECT_EQ(options.GetFrameLimit(), 300u);
    EXPECT_EQ(options.GetInputFile(), "clicks.txt");
    EXPECT_EQ(options.GetScreenshots(),
        (std::vector<CScreenshotRequest> {{60, (std::filesystem::current_path() / "a.png").string()},
            {1, (std::filesystem::current_path() / "dir/b c.png").string()}}));
    EXPECT_EQ(options.GetAudioOut(), (std::filesystem::current_path() / "out/mix.wav").string());
    EXPECT_EQ(options.GetCommandLine(), "/s");
}

TEST(RunOptions, DefaultsAreAWindowOnTheDisplayWithoutLimits)
{
    CFrontEndOptions options;
    std::string error;
    ASSERT_FALSE(options.Read({}, error));
    EXPECT_EQ(options.GetPlatformSettings().m_kind, platform::PlatformKind::Display);
    // The frame limit and the input and audio files are optional values, so EXPECT_FALSE checks
    // that none was set.
    EXPECT_FALSE(options.GetFrameLimit());
    EXPECT_FALSE(options.GetInputFile());
    EXPECT_TRUE(options.GetScreenshots().empty());
    EXPECT_FALSE(options.GetAudioOut());

    // A headless run without --desktop gets a 1920 by 1080 desktop.
    ASSERT_FALSE(options.Read({"--headless"}, error));
    EXPECT_EQ(options.GetPlatformSettings().m_desktop, (platform::CIntSize {1920, 1080}));
}

TEST(RunOptions, MalformedValuesAreRefused)
{
    // The cases refuse --desktop and --audio-out without --headless, and refuse sizes unless both
    // parts are positive. --frames refuses words, negatives and even 4294967295, the largest
    // unsigned 32-bit value.
    const struct {
        std::vector<std::string> m_arguments;
        const char* m_message;
    } cases[] = {
        {{"--headless=1"}, "option --headless takes no value"},
        {{"--headless", "--desktop=1280"}, "--desktop needs a size"},
        {{"--headless", "--desktop=0x720"}, "--desktop needs a size"},
        {{"--headless", "--desktop=1280x-1"}, "--desktop needs a size"},
        {{"--desktop=1280x720"}, "add --headless"},
        {{"--frames=ten"}, "--frames needs a number of frames, not \"ten\""},
        {{"--frames=-1"}, "--frames needs a number"},
        {{"--frames=4294967295"}, "--frames needs a number"},
        {{"--input="}, "--input needs a file"},
        {{"--screenshot=a.png"}, "--screenshot needs a frame and a file"},
        {{"--screenshot=0:a.png"}, "--screenshot needs a frame and a file"},
        {{"--screenshot=5:"}, "--screenshot needs a frame and a file"},
        {{"--screenshot"}, "option --screenshot needs a value"},
        {{"--headless", "--audio-out="}, "--audio-out needs a file"},
        {{"--audio-out=mix.wav"}, "--audio-out records a headless run; add --headless"},
    };
    for (const auto& test : cases) {
        // The case's last argument labels any failure, and the expected message need only appear
        // somewhere in the error text.
        SCOPED_TRACE(test.m_arguments.back());
        CFrontEndOptions options;
        std::string error;
        EXPECT_TRUE(options.Read(test.m_arguments, error));
        EXPECT_NE(error.find(test.m_message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace navarel
