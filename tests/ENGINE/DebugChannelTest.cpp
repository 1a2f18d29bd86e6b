/*
 * Tests the debug channel by opening its tool end as a CProcessCommunication under
 * CDebugChannel::ChannelName and recording each message received. In debug mode 2 the engine sends
 * each frame's log as one NUL-terminated message and "EXIT" on shutdown, and none of it goes to
 * standard output; with no tool listening the log is dropped.
 */
#include "ENGINE/CDebugChannel.h"
#include "EngineTestSupport.h"
#include "NETWORK/CProcessCommunication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel::test {
namespace {

using namespace std::string_literals;

// The tool's end of the channel, keeping what the engine sends.
class CToolEnd : public CProcessCommunication {
public:
    CToolEnd() : CProcessCommunication(std::string(CDebugChannel::ChannelName), 4096) { }
    std::vector<std::string> m_messages;

protected:
    void OnRequest(std::string& message, std::size_t) override { m_messages.push_back(message); }
};

class DebugChannelTest : public EngineTest { };

TEST_F(DebugChannelTest, ModeTwoSendsEachFramesLogAndExitAtShutdown)
{
    CToolEnd tool;
    ASSERT_TRUE(tool.IsValid());
    Configure("ini.DebugMode", 2);
    Write("main.iet",
        "[debugprint data=one]\n[debugprint data=two]\n[wait time=20]\n[debugprint data=three]\n"
        "[wait time=1000]\n");
    EXPECT_EQ(Start(), "");
    EXPECT_EQ(Frame(), "");
    // The tool has not answered yet: the next frame's text waits.
    Frame();
    Frame();
    for (int pass = 0; pass < 3; ++pass) {
        (void)tool.Poll();
        Frame();
    }
    // Destroying the engine sends "EXIT"; one more poll collects it.
    m_engine.reset();
    (void)tool.Poll();
    EXPECT_EQ(tool.m_messages,
        (std::vector<std::string> {"main.iet(1): debugprint one\nmain.iet(2): debugprint two\n\0"s,
            "main.iet(4): debugprint three\n\0"s, "EXIT\0"s}));
}

TEST_F(DebugChannelTest, WithoutToolTheLogIsDropped)
{
    Configure("ini.DebugMode", 1);
    // The script switches to mode 2 itself; with no tool open nothing is printed either.
    Write("main.iet", "[debug mode=2][debugprint data=gone][wait time=1000]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "");
}

}  // namespace
}  // namespace navarel::test
