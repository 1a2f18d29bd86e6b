/*
 * Tests CSaveServerSync, which compares a local save against a server and then uploads or
 * downloads it. Run returns "" on success or the message shown to the player, and GetFailureDetail
 * gives more. One test uses the test server's /say path, whose reply texts are set in the URL, to
 * check how each reply decides the outcome and what happens to the local file. Other tests cover
 * an empty server URL and a server that stays silent, and the last one runs a full round trip
 * through the save server tool.
 */
#include "NETWORK/CSaveServerSync.h"
#include "NETWORK/TestHttpServer.h"
#include "PLATFORM/Clock.h"

#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navarel {
namespace {

using test::TemporaryGameFolder;
using test::TestHttpServer;

// The pass defaults to "secret", which the round trip later searches for in the server's stored
// files.
CSaveServerSync::CRequest Request(const std::string& server, const std::string& pass = "secret")
{
    return {"slot.dat", server, "demo game", "player&1", pass};
}

struct ReplyCase {
    const char* name;
    // The stand-in server's path: /say/INFO-REPLY/UPLOAD-REPLY.
    const char* path;
    bool localFile;
    std::string message;
    // The local file afterwards ("" when there is none); it held "local save".
    const char* localAfter;
};

// Info replies must be "OK,time" or "NG,message"; OK or NG alone is invalid. Messages arrive
// URL-encoded (%20 is a space). With no local file and server time 0 nothing is written; a
// negative time fails to open the file. A very large server time leads to a download, which
// answers 404.
TEST(SaveServerSync, RepliesDecideTheOutcome)
{
    const TestHttpServer server;
    ASSERT_NE(server.GetPort(), 0);
    const ReplyCase cases[] = {
        {"info OK without time", "/say/OK/OK", true, CSaveServerSync::InvalidInfoReplyMessage, "local save"},
        {"info NG alone", "/say/NG/OK", true, CSaveServerSync::InvalidInfoReplyMessage, "local save"},
        {"info NG with message", "/say/NG,closed%20today/OK", true, "closed today", "local save"},
        {"upload OK alone", "/say/OK,0/OK", true, "", "local save"},
        {"upload NG alone", "/say/OK,0/NG", true, CSaveServerSync::InvalidUploadReplyMessage, "local save"},
        {"upload NG with message", "/say/OK,0/NG,disk%20full", true, "disk full", "local save"},
        {"upload error page", "/say/OK,0/%3Chtml%3E", true, CSaveServerSync::InvalidUploadReplyMessage, "local save"},
        {"equal times", "/say/OK,0/NG", false, "", ""},
        {"negative server time", "/say/OK,-5/OK", false, CSaveServerSync::FileNotOpenedMessage, ""},
        // The download answers 404: the error page must not replace the save.
        {"failed download", "/say/OK,4000000000/OK", true, CSaveServerSync::ExchangeFailedMessage, "local save"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryGameFolder folder;
        if (c.localFile)
            folder.WriteFile("slot.dat", "local save");
        // The settings end with the idle limit in milliseconds, 30000 here.
        CSaveServerSync sync({{}, folder.GetPath().string(), 30000});
        EXPECT_EQ(sync.Run(Request(server.Url(c.path))), c.message) << sync.GetFailureDetail();
        const auto local = folder.GetPath() / "slot.dat";
        EXPECT_EQ(std::filesystem::exists(local) ? TemporaryGameFolder::ReadFile(local) : "", c.localAfter);
        // No ".part" file may remain in any case.
        EXPECT_FALSE(std::filesystem::exists(local.string() + ".part"));
    }
}

TEST(SaveServerSync, ServerWithoutHostFailsToConnect)
{
    const TemporaryGameFolder folder;
    CSaveServerSync sync({{}, folder.GetPath().string(), 30000});
    // An empty server URL fails with the connect message.
    EXPECT_EQ(sync.Run(Request("")), CSaveServerSync::ConnectFailedMessage);
}

TEST(SaveServerSync, SilentServerEndsTheWaitAtTheIdleLimit)
{
    const TestHttpServer server;
    ASSERT_NE(server.GetPort(), 0);
    const TemporaryGameFolder folder;
    // An idle limit of 300 ms; the silent path never answers, so the elapsed time must land
    // between 300 ms and 3 s.
    CSaveServerSync sync({{}, folder.GetPath().string(), 300});
    const auto start = platform::GetMonotonicMilliseconds();
    EXPECT_EQ(sync.Run(Request(server.Url("/silent"))), CSaveServerSync::ExchangeFailedMessage);
    const auto elapsed = platform::GetMonotonicMilliseconds() - start;
    EXPECT_GE(elapsed, 300u);
    EXPECT_LT(elapsed, 3000u);
    // The detail must say that no reply came.
    EXPECT_NE(sync.GetFailureDetail().find("no reply"), std::string::npos) << sync.GetFailureDetail();
}

TEST(SaveServerSync, RoundTripThroughTheSaveServerTool)
{
    const TemporaryGameFolder data;
    // Port 0 lets the tool pick a free port, and the data folder holds what it stores.
    const TestHttpServer server(
        NAVAREL_SAVE_SERVER, {"--data", data.GetPath().string(), "--port", "0", "--stop-on-eof"});
    ASSERT_NE(server.GetPort(), 0);
    const std::string url = server.Url("/unison.cgi");

    // The first device uploads its save; the second, which has none, gets it.
    const TemporaryGameFolder first;
    // The save holds a zero byte and 0xff, so the round trip must keep every byte.
    const std::string save("save\0data\xff", 10);
    first.WriteFile("slot.dat", save);
    CSaveServerSync upload({{}, first.GetPath().string(), 30000});
    ASSERT_EQ(upload.Run(Request(url)), "") << upload.GetFailureDetail();

    const TemporaryGameFolder second;
    CSaveServerSync download({{}, second.GetPath().string(), 30000});
    ASSERT_EQ(download.Run(Request(url)), "") << download.GetFailureDetail();
    EXPECT_EQ(TemporaryGameFolder::ReadFile(second.GetPath() / "slot.dat"), save);

    // Another pass for the same player is refused, and nothing is stored in
    // the clear.
    const TemporaryGameFolder third;
    CSaveServerSync intruder({{}, third.GetPath().string(), 30000});
    // A different pass for the same player is refused with the server's own message, and nothing
    // is written locally.
    EXPECT_EQ(intruder.Run(Request(url, "guess")), "wrong id or pass");
    EXPECT_FALSE(std::filesystem::exists(third.GetPath() / "slot.dat"));
    // No stored file may contain the pass text "secret".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.GetPath())) {
        if (entry.is_regular_file())
            EXPECT_EQ(TemporaryGameFolder::ReadFile(entry.path()).find("secret"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace navarel
