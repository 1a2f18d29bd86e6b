/*
 * Tests the parser of input scripts, text lines of a frame number and an event, which it reads
 * into events sorted by frame. Describe turns each parsed event back into a line of text, so whole
 * scripts compare as lists of strings. The tests cover the accepted syntax, the message for each
 * kind of malformed line, and loading from a file.
 */
#include "APPLICATION/CInputScript.h"

#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace navarel {
namespace {

using platform::InputEventType;

// One event as a line of text, for comparing whole scripts.
std::string Describe(const CScriptedInput& input)
{
    std::ostringstream text;
    text << input.m_frame << ' ';
    const platform::CInputEvent& event = input.m_event;
    switch (event.m_type) {
    case InputEventType::KeyDown: text << "down " << event.m_key; break;
    case InputEventType::KeyUp: text << "up " << event.m_key; break;
    case InputEventType::MouseMove: text << "move " << event.m_position.x << ' ' << event.m_position.y; break;
    case InputEventType::Wheel: text << "wheel " << event.m_wheel; break;
    case InputEventType::Text: text << "text [" << event.m_text << ']'; break;
    case InputEventType::Composition:
        text << "edit [" << event.m_text << "] " << event.m_compositionStart << ' ' << event.m_compositionLength;
        break;
    case InputEventType::Close: text << "close"; break;
    case InputEventType::FocusGained:
    // Both focus events are described alike.
    case InputEventType::FocusLost: text << "focus"; break;
    }
    return text.str();
}

std::vector<std::string> DescribeAll(std::span<const CScriptedInput> events)
{
    std::vector<std::string> lines;
    for (const CScriptedInput& input : events)
        lines.push_back(Describe(input));
    return lines;
}

TEST(InputScript, ReadsEveryEventInFrameOrder)
{
    // Comment lines, blank lines, CRLF endings and tabs between fields are accepted, and lines
    // need not come in frame order.
    const char* text = "# a click, then typing\r\n"
                       "\n"
                       "  # indented comment\n"
                       "10 press 1\n"
                       "3 move 320 -5\n"
                       "3\tdown\t13\n"
                       "4 up 13\n"
                       "11 press 1\n"
                       "20 wheel -3\n"
                       "20 text hello  world \n"
                       "21 edit かん じ 2 0\n"
                       "22 edit 0 0\n"
                       "21 close\n";
    CInputScript script;
    std::string error;
    ASSERT_FALSE(script.Parse(text, "input.txt", error)) << error;
    // Events sort by frame and keep their file order within a frame. "press N" becomes a down at
    // frame N and an up at N + 1, which is why frame 11 has the up before the new down. Text keeps
    // its inner and trailing spaces, and an edit's two numbers are the composition's start and
    // length.
    const std::vector<std::string> expected = {
        "3 move 320 -5",
        "3 down 13",
        "4 up 13",
        "10 down 1",
        "11 up 1",
        "11 down 1",
        "12 up 1",
        "20 wheel -3",
        "20 text [hello  world ]",
        "21 edit [かん じ] 2 0",
        "21 close",
        "22 edit [] 0 0",
    };
    EXPECT_EQ(DescribeAll(script.GetEvents()), expected);
    EXPECT_EQ(DescribeAll(script.GetEventsOfFrame(11)), (std::vector<std::string> {"11 up 1", "11 down 1"}));
    // A frame without events gives an empty span.
    EXPECT_TRUE(script.GetEventsOfFrame(5).empty());
}

TEST(InputScript, MalformedLineIsNamedWithItsNumber)
{
    // Frames run from 1 to 4294967294, keys from 1 to 255 without 136, moves take two client
    // pixels up to 100000, and wheel notches run from -100 to 100 without 0.
    const struct {
        const char* m_line;
        const char* m_message;
    } cases[] = {
        {"0 down 1", "the frame must be a number from 1 to 4294967294, not \"0\""},
        {"x down 1", "not \"x\""},
        {"-3 down 1", "not \"-3\""},
        {"4294967295 down 1", "not \"4294967295\""},
        {"5", "an event must follow the frame"},
        {"5 jump", "unknown event \"jump\""},
        {"5 DOWN 1", "unknown event \"DOWN\""},
        {"5 down", "down takes one virtual-key code"},
        {"5 down 1 2", "down takes one virtual-key code"},
        {"5 press 0", "\"0\" is not a key"},
        {"5 up 256", "\"256\" is not a key"},
        {"5 down 136", "\"136\" is not a key"},
        {"5 press 137", "\"137\" is not a key"},
        {"5 down 0x41", "\"0x41\" is not a key"},
        {"5 move 1", "move takes two numbers"},
        {"5 move 1 y", "move takes client pixels"},
        {"5 move 100001 0", "move takes client pixels"},
        {"5 wheel 0", "wheel takes a number of notches from -100 to 100, not 0"},
        {"5 wheel 101", "wheel takes a number of notches"},
        {"5 wheel", "wheel takes one number"},
        {"5 text", "text needs the text to type"},
        {"5 text ", "text needs the text to type"},
        {"5 text \xFF", "the text is not valid UTF-8"},
        {"5 text \xC0\x80", "the text is not valid UTF-8"},
        {"5 text \xED\xA0\x80", "the text is not valid UTF-8"},
        {"5 text \xE3\x81", "the text is not valid UTF-8"},
        {"5 close now", "close takes nothing"},
        {"5 edit", "edit takes the text being composed, then its cursor"},
        {"5 edit abc 1", "edit takes the text being composed"},
        {"5 edit abc 1 -1", "edit takes the text being composed"},
        {"5 edit abc x 0", "edit takes the text being composed"},
        {"5 edit \xFF 0 0", "the text is not valid UTF-8"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_line);
        CInputScript script;
        std::string error;
        // The bad line is the third, after a comment and a valid line, so every message must begin
        // with "input.txt:3: ".
        const std::string text = std::string("# header\n1 press 1\n") + test.m_line + "\n2 close\n";
        ASSERT_TRUE(script.Parse(text, "input.txt", error));
        EXPECT_TRUE(error.starts_with("input.txt:3: ")) << error;
        EXPECT_NE(error.find(test.m_message), std::string::npos) << error;
        // A failed parse keeps no events, not even those of the valid lines before the bad one.
        EXPECT_TRUE(script.IsEmpty());
    }
}

TEST(InputScript, LoadsAFileAndNamesAMissingOne)
{
    test::TemporaryGameFolder folder;
    const auto path = folder.WriteFile("input.txt", "1 press 13\n");
    CInputScript script;
    std::string error;
    // Load, like Parse, returns false on success.
    ASSERT_FALSE(script.Load(path, error)) << error;
    EXPECT_EQ(DescribeAll(script.GetEvents()), (std::vector<std::string> {"1 down 13", "2 up 13"}));

    // A missing file fails with its name in the message and leaves the script empty.
    EXPECT_TRUE(script.Load(folder.GetPath() / "missing.txt", error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    EXPECT_TRUE(script.IsEmpty());
}

}  // namespace
}  // namespace navarel
