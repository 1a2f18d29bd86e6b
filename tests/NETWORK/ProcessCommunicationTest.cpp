/*
 * Tests the named channel between processes. An end built with a non-zero size creates the shared
 * region, and an end built with size 0 opens an existing one. The opener sends with Send, the
 * creator's Poll hands each message to OnRequest and sends back the rewritten text, and the
 * opener's Poll passes that answer to OnReply. Send and Poll return true on failure, and while one
 * message is in flight the rest wait in order.
 */
#include "NETWORK/CProcessCommunication.h"
#include "PLATFORM/SharedMemory.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace navarel {
namespace {

using namespace std::string_literals;

// A name no other test program running at the same time uses.
std::string ChannelName(const std::string& what)
{
    // The process id keeps the names apart between test programs running at the same time.
    return "NavarelTest_" + std::to_string(::getpid()) + "_" + what;
}

// The creating end that keeps every message and answers with its length.
class CRecordingEnd : public CProcessCommunication {
public:
    CRecordingEnd(const std::string& name, std::uint32_t size) : CProcessCommunication(name, size) { }
    std::vector<std::string> m_requests;

protected:
    // The answer is the message's length as text, so "first\0" (6 bytes) is answered with "6".
    void OnRequest(std::string& message, std::size_t) override
    {
        m_requests.push_back(message);
        message = std::to_string(message.size());
    }
};

class CReplyRecorder : public CProcessCommunication {
public:
    explicit CReplyRecorder(const std::string& name) : CProcessCommunication(name, 0) { }
    std::vector<std::string> m_replies;

protected:
    void OnReply(std::string_view answer) override { m_replies.emplace_back(answer); }
};

// With no creator the channel is invalid, and both Send and Poll fail.
TEST(ProcessCommunication, OpeningWithoutCreatorIsInvalid)
{
    CProcessCommunication channel(ChannelName("none"), 0);
    EXPECT_FALSE(channel.IsValid());
    EXPECT_TRUE(channel.Send("text"));
    EXPECT_TRUE(channel.Poll());
}

TEST(ProcessCommunication, BusyChannelQueuesAndKeepsOrder)
{
    const std::string name = ChannelName("order");
    CRecordingEnd creator(name, 64);
    ASSERT_TRUE(creator.IsValid());
    CReplyRecorder opener(name);
    ASSERT_TRUE(opener.IsValid());
    // Only the opening end sends; Send on the creator fails.
    EXPECT_TRUE(creator.Send("creators do not send"));

    // "first" is sent and "second" waits, so the channel is busy with one message pending.
    EXPECT_FALSE(opener.Send("first\0"s));
    EXPECT_FALSE(opener.Send("second\0"s));
    EXPECT_TRUE(opener.IsBusy());
    EXPECT_EQ(opener.GetPendingCount(), 1u);
    // Polling before the creator has answered neither fails nor delivers a reply.
    EXPECT_FALSE(opener.Poll());
    EXPECT_TRUE(opener.m_replies.empty());

    // The creator answers "first", then the opener receives "6" and the channel is no longer busy.
    EXPECT_FALSE(creator.Poll());
    EXPECT_FALSE(opener.Poll());
    EXPECT_FALSE(opener.IsBusy());
    // The channel is free, but "second" still waits: "third" queues
    // behind it instead of overtaking it.
    EXPECT_FALSE(opener.Send("third\0"s));
    EXPECT_EQ(opener.GetPendingCount(), 2u);
    // Ten alternating passes are enough to carry both waiting messages across.
    for (int pass = 0; pass < 10; ++pass) {
        (void)opener.Poll();
        (void)creator.Poll();
    }
    EXPECT_EQ(creator.m_requests, (std::vector<std::string> {"first\0"s, "second\0"s, "third\0"s}));
    // "second\0" is 7 bytes, hence "7".
    EXPECT_EQ(opener.m_replies, (std::vector<std::string> {"6", "7", "6"}));
    EXPECT_FALSE(opener.IsBusy());
    EXPECT_EQ(opener.GetPendingCount(), 0u);
}

TEST(ProcessCommunication, MessageLongerThanTheRegionGoesInPieces)
{
    const std::string name = ChannelName("pieces");
    // As the expected pieces show, a region of 4 + 4 bytes carries 4 message bytes per piece, so
    // 10 bytes go as 4, 4 and 2.
    CRecordingEnd creator(name, 4 + 4);
    CReplyRecorder opener(name);
    ASSERT_TRUE(opener.IsValid());
    EXPECT_FALSE(opener.Send("abcdefghij"));
    for (int pass = 0; pass < 10; ++pass) {
        (void)creator.Poll();
        (void)opener.Poll();
    }
    EXPECT_EQ(creator.m_requests, (std::vector<std::string> {"abcd", "efgh", "ij"}));
}

// Creating the same name again replaces the earlier region, so Open sees the 32-byte one. The
// backing file is named with the effective user id in front and allows only owner read and write.
TEST(ProcessCommunication, ObjectsArePrivateAndLeftoversReplaced)
{
    const std::string name = ChannelName("private");
    auto leftover = platform::CSharedMemory::Create(name, 16);
    ASSERT_TRUE(leftover);
    auto replacement = platform::CSharedMemory::Create(name, 32);
    ASSERT_TRUE(replacement);
    auto opened = platform::CSharedMemory::Open(name);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetSize(), 32u);
    const auto file = std::filesystem::path("/dev/shm") / (std::to_string(::geteuid()) + "_" + name);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ProcessCommunication, ToolPrintsMessagesUntilExit)
{
    const std::string name = ChannelName("tool");
    std::future<test::CommandResult> tool = std::async(std::launch::async,
        [&] { return test::RunCommand(std::string(NAVAREL_DEBUG_TOOL) + " --charset UTF-8 --channel " + name); });
    std::unique_ptr<CProcessCommunication> channel;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        channel = std::make_unique<CProcessCommunication>(name, 0);
        if (channel->IsValid())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(channel->IsValid());
    EXPECT_FALSE(channel->Send("main.iet(1): ひらがな\n\0"s));
    EXPECT_FALSE(channel->Send("main.iet(2): second\n\0"s));
    // Flush returns false once both messages are through within 5 s, before EXIT is sent.
    EXPECT_FALSE(channel->Flush(std::chrono::seconds(5)));
    EXPECT_FALSE(channel->Send("EXIT\0"s));
    ASSERT_EQ(tool.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const test::CommandResult result = tool.get();
    EXPECT_EQ(result.status, 0) << result.errors;
    // The tool prints each message without its trailing zero byte and exits with status 0.
    EXPECT_EQ(result.output, "main.iet(1): ひらがな\nmain.iet(2): second\n");
}

}  // namespace
}  // namespace navarel
