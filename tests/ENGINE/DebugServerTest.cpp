/*
 * Tests the HTTP debug server the engine opens on the port set in ini.DebugServer. Requests go
 * through a CLoopbackClient and are answered only while engine frames run, so Ask keeps calling
 * Frame until one answer body arrives. Covered are the valid port range, retrying a busy port,
 * /var lookups, the / listing, /trace, requests split across frames, POST /lua through a runner or
 * the engine's Lua, the answer headers, closing connections on a second boot, and the external
 * debug tool.
 */
#include "ENGINE/CDebugServer.h"
#include "EngineTestSupport.h"
#include "support/LoopbackClient.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

class DebugServerTest : public EngineTest {
protected:
    // m_port is initialized before this body runs, as members are, so the setting gets the picked
    // port.
    DebugServerTest() { Configure("ini.DebugServer", m_port); }

    // Starts the game, waiting in a subroutine, and connects a client.
    std::unique_ptr<CLoopbackClient> StartAndConnect()
    {
        Write("main.iet", "[debugprint data=start]\n[call file=sub.iet label=entry]\n[exit]\n");
        Write("sub.iet", "; a subroutine\n*entry\n[stop]\n[return]\n");
        Start();
        Frame();
        auto client = std::make_unique<CLoopbackClient>("127.0.0.1", m_port);
        EXPECT_TRUE(client->IsConnected());
        return client;
    }

    // Sends the request and gives the body of its answer, polling the
    // server through engine frames.
    std::string Ask(CLoopbackClient& client, const std::string& request)
    {
        client.Send(request);
        std::vector<std::string> bodies;
        client.PumpUntil([&] { Frame(); },
            [&] {
                for (std::string& body : client.TakeResponseBodies())
                    bodies.push_back(std::move(body));
                return !bodies.empty();
            });
        // Each request must give exactly one body; an empty string stands in when none came.
        EXPECT_EQ(bodies.size(), 1u) << request;
        return bodies.empty() ? std::string() : bodies.front();
    }

    std::uint16_t m_port = PickTestPort(7);
};

TEST_F(DebugServerTest, PortRangeEdges)
{
    Write("main.iet", "[stop]\n");
    const struct {
        std::int32_t setting;
        std::uint16_t port;
    } cases[] = {{1023, 0}, {1024, 1024}, {49151, 49151}, {49152, 0}, {0, 0}};
    for (const auto& testCase : cases) {
        Configure("ini.DebugServer", testCase.setting);
        Start();
        const CServerSocket* server = Engine().GetDebugServer().GetServer();
        EXPECT_EQ(server ? server->GetPort() : 0, testCase.port) << testCase.setting;
    }
}

TEST_F(DebugServerTest, PortInUseIsRetriedWithoutDisturbingTheGame)
{
    int errorCode = 0;
    // Holding the port first makes the server's listen fail.
    platform::SocketHandle occupant =
        platform::CreateListeningSocket(*platform::ParseIpv4Address("127.0.0.1", m_port), 1, errorCode);
    ASSERT_NE(occupant, platform::InvalidSocket);
    Write("main.iet", "[wait time=30]\n[debugprint data=on]\n[wait time=100000]\n");
    EXPECT_EQ(Start(), "");
    std::string log;
    for (int frame = 0; frame < 4; ++frame)
        log += Frame();
    // The script runs on while the server cannot listen.
    EXPECT_EQ(log, "main.iet(2): debugprint on\n");
    EXPECT_FALSE(Engine().GetDebugServer().GetServer()->IsListening());
    platform::CloseSocket(occupant);
    // Once the port is free, the server is listening again after the next frame.
    EXPECT_EQ(Frame(), "");
    EXPECT_TRUE(Engine().GetDebugServer().GetServer()->IsListening());
    CLoopbackClient client("127.0.0.1", m_port);
    ASSERT_TRUE(client.IsConnected());
    EXPECT_EQ(Ask(client, "GET /var/f.none HTTP/1.1\r\n\r\n"), "undefined");
}

TEST_F(DebugServerTest, VarAnswersValueOrUndefined)
{
    auto client = StartAndConnect();
    Engine().GetVariables().SetString("f.name", "Ann");
    EXPECT_EQ(Ask(*client, "GET /var/f.name HTTP/1.1\r\n\r\n"), "Ann");
    EXPECT_EQ(Ask(*client, "GET /var/f.missing HTTP/1.1\r\n\r\n"), "undefined");
    EXPECT_EQ(Ask(*client, "GET /var HTTP/1.1\r\n\r\n"), "undefined");
}

TEST_F(DebugServerTest, ListingEscapesBackslashesThenLineFeeds)
{
    auto client = StartAndConnect();
    Engine().GetVariables().Erase({});
    Engine().GetVariables().SetString("f.b", "x\\\ny");
    Engine().GetVariables().SetString("f.a", "say \"hi\"");
    // The listing is sorted by name; backslashes are doubled before line feeds become \n, so
    // "x\<LF>y" is sent as x\\\ny, and quotes are left as they are.
    const std::string expected = "{\n\t\"f.a\": \"say \"hi\"\",\n\t\"f.b\": \"x\\\\\\ny\"\n}\n";
    EXPECT_EQ(Ask(*client, "GET / HTTP/1.1\r\n\r\n"), expected);
}

TEST_F(DebugServerTest, TraceShowsPositionThenCallStack)
{
    auto client = StartAndConnect();
    // First the position after [stop] in sub.iet, then where the call returns in main.iet.
    EXPECT_EQ(Ask(*client, "GET /trace HTTP/1.1\r\n\r\n"), "sub.iet(4): \nmain.iet(3): \n");
}

TEST_F(DebugServerTest, RequestSplitAcrossFrames)
{
    auto client = StartAndConnect();
    Engine().GetVariables().SetString("f.v", "7");
    // The server keeps the partial request across frames and answers only once the blank line ends
    // the headers.
    client->Send("GET /va");
    Frame();
    client->Send("r/f.v HTTP/1.1\r");
    Frame();
    EXPECT_EQ(Ask(*client, "\n\r\n"), "7");
}

TEST_F(DebugServerTest, LuaPostWithEmptyBodyRunsEmptyChunkThenFunction)
{
    auto client = StartAndConnect();
    std::vector<std::string> runs;
    // The runner returns false for success; the chunk is the empty body and the function name
    // comes from the path after /lua/.
    Engine().GetDebugServer().SetLuaRunner([&](std::string_view chunk, const std::string& function, std::string&) {
        runs.push_back("[" + std::string(chunk) + "] " + function);
        return false;
    });
    EXPECT_EQ(Ask(*client, "POST /lua/onDebug HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), "");
    EXPECT_EQ(runs, (std::vector<std::string> {"[] onDebug"}));
}

TEST_F(DebugServerTest, LuaFailureAnswersTheErrorAndOtherPostsRunNothing)
{
    auto client = StartAndConnect();
    std::vector<std::string> runs;
    // Returning true marks a failure, and the error text becomes the answer; the POST to /other
    // never reaches the runner.
    Engine().GetDebugServer().SetLuaRunner([&](std::string_view chunk, const std::string&, std::string& error) {
        runs.emplace_back(chunk);
        error = "attempt to call a nil value";
        return true;
    });
    EXPECT_EQ(Ask(*client, "POST /lua/f HTTP/1.1\r\nContent-Length: 4\r\n\r\nx=1;"), "attempt to call a nil value");
    EXPECT_EQ(Ask(*client, "POST /other HTTP/1.1\r\nContent-Length: 4\r\n\r\nx=2;"), "");
    EXPECT_EQ(runs, (std::vector<std::string> {"x=1;"}));
}

TEST_F(DebugServerTest, LuaPostRunsInTheEnginesLua)
{
    auto client = StartAndConnect();
    // With no runner set the engine's own Lua runs the chunk, and its error message carries
    // "boom".
    const std::string chunk = "function f(engine) error('boom') end";
    const std::string answer =
        Ask(*client, "POST /lua/f HTTP/1.1\r\nContent-Length: " + std::to_string(chunk.size()) + "\r\n\r\n" + chunk);
    EXPECT_NE(answer.find("boom"), std::string::npos) << answer;
    // Content-Length 25 counts the three trailing spaces.
    EXPECT_EQ(Ask(*client, "POST /lua/g HTTP/1.1\r\nContent-Length: 25\r\n\r\nfunction g(engine) end   "), "");
}

TEST_F(DebugServerTest, AnswersSayCloseButKeepTheConnection)
{
    auto client = StartAndConnect();
    client->Send("GET /var/x HTTP/1.1\r\n\r\n");
    client->PumpUntil([&] { Frame(); }, [&] { return client->GetReceived().find("undefined") != std::string::npos; });
    // The answer starts with the status line and says Connection: close, yet the client stays
    // connected.
    EXPECT_EQ(client->GetReceived().rfind("HTTP/1.1 200\r\nDate: ", 0), 0u);
    EXPECT_NE(client->GetReceived().find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_FALSE(client->IsClosed());
}

TEST_F(DebugServerTest, SecondBootClosesConnections)
{
    auto client = StartAndConnect();
    EXPECT_EQ(Ask(*client, "GET /var/x HTTP/1.1\r\n\r\n"), "undefined");
    // Booting again returns false for success and drops the client's connection.
    ASSERT_FALSE(Engine().Boot());
    client->PumpUntil([&] { Frame(); }, [&] { return client->IsClosed(); });
    EXPECT_TRUE(client->IsClosed());
}

TEST_F(DebugServerTest, ToolAsksTheServer)
{
    auto client = StartAndConnect();
    Engine().GetVariables().SetString("f.name", "Ann");
    // Each command runs the debug tool on another thread while this thread keeps calling Frame;
    // without frames the server would never answer and the tool would wait.
    const std::string tool =
        std::string(NAVAREL_DEBUG_TOOL) + " --charset UTF-8 --port " + std::to_string(m_port) + " ";
    const auto ask = [&](const std::string& command) {
        std::future<CommandResult> run = std::async(std::launch::async, [&] { return RunCommand(tool + command); });
        while (run.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            Frame();
        return run.get();
    };
    EXPECT_EQ(ask("var f.name").output, "Ann\n");
    EXPECT_EQ(ask("trace").output, "sub.iet(4): \nmain.iet(3): \n");
    EXPECT_NE(ask("vars").output.find("\t\"f.name\": \"Ann\""), std::string::npos);
    Write("fix.lua", "x = 1");
    const CommandResult lua = ask("lua " + ShellQuoted((m_folder.GetPath() / "fix.lua").string()) + " main");
    // The chunk defines no "main": the engine's Lua says so.
    EXPECT_NE(lua.output.find("'main'"), std::string::npos) << lua.output;
    // The failed Lua call makes the tool exit with status 1.
    EXPECT_EQ(lua.status, 1);
}

}  // namespace
}  // namespace navarel::test
