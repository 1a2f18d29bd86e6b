/*
 * Exercises the listening server over real loopback connections. Each test builds a factory, hands
 * it to a CServerSocket and drives everything by calling Poll; the server only starts listening at
 * its first Poll. Clients are CLoopbackClient objects, whose PumpUntil keeps polling the server
 * until a condition holds, and the fixture's Connect and Bodies wrap that loop. Two factories
 * supply the actors. One creates plain CActor objects, which the tests expect to send back what
 * they receive. The other creates CRecordingHttpActor objects that answer GET and POST requests
 * and log each one in the factory.
 */
#include "NETWORK/CHttpActor.h"
#include "NETWORK/CServerSocket.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CLoopbackClient;
using test::PickTestPort;

// Records the peer text of every connection the server accepts and returns a plain CActor for it,
// which the first tests expect to send back whatever it receives.
class CEchoFactory : public CActorFactory {
public:
    std::unique_ptr<CActor> Create(platform::SocketHandle socket, std::string peer) override
    {
        // The peer is copied into the log before it is moved into the actor below; swapping the
        // two lines would log a moved-from string with unspecified contents.
        m_peers.push_back(peer);
        return std::make_unique<CActor>(socket, std::move(peer));
    }
    std::vector<std::string> m_peers;
};

// Answers each request with its method, path and body, and keeps a log.
class CRecordingHttpActor : public CHttpActor {
public:
    // Keeps a reference to the factory's log, so the factory must outlive every actor. Each test
    // declares its factory before its server, so the server and its actors are destroyed first.
    CRecordingHttpActor(platform::SocketHandle socket, std::string peer, std::vector<std::string>& log)
        : CHttpActor(socket, std::move(peer)), m_log(log)
    {
    }

protected:
    void OnGet(const std::string& path) override { Record("GET " + path); }
    void OnPost(const std::string& path, const char* body, std::size_t length) override
    {
        // Requires a zero byte just past the body's length, and checks it on every POST.
        EXPECT_EQ(body[length], 0);
        Record("POST " + path + " " + std::string(body, length));
    }

private:
    void Record(const std::string& entry)
    {
        m_log.push_back(entry);
        // Answers with the logged entry itself, so the client's response bodies can be compared
        // with the same strings.
        Respond("200", entry, false);
    }
    std::vector<std::string>& m_log;
};

class CRecordingFactory : public CActorFactory {
public:
    std::unique_ptr<CActor> Create(platform::SocketHandle socket, std::string peer) override
    {
        return std::make_unique<CRecordingHttpActor>(socket, std::move(peer), m_log);
    }
    std::vector<std::string> m_log;
};

class ServerSocketTest : public ::testing::Test {
protected:
    // A client whose connection the server has accepted.
    std::unique_ptr<CLoopbackClient> Connect(CServerSocket& server)
    {
        auto client = std::make_unique<CLoopbackClient>("127.0.0.1", server.GetPort());
        EXPECT_TRUE(client->IsConnected());
        // The count is taken before pumping so that the loop waits for this client's accept,
        // instead of returning at once when older connections already exist.
        const std::size_t before = server.GetConnectionCount();
        client->PumpUntil([&] { server.Poll(); }, [&] { return server.GetConnectionCount() > before; });
        return client;
    }
    static std::vector<std::string> Bodies(CServerSocket& server, CLoopbackClient& client, std::size_t count)
    {
        std::vector<std::string> bodies;
        // TakeResponseBodies hands over only what arrived since the last call, so bodies are
        // gathered across passes until at least count have come; more than count are returned if
        // they arrive together.
        client.PumpUntil([&] { server.Poll(); },
            [&] {
                for (std::string& body : client.TakeResponseBodies())
                    bodies.push_back(std::move(body));
                return bodies.size() >= count;
            });
        return bodies;
    }
};

TEST_F(ServerSocketTest, ListensLazilyAndEchoesTwoClientsIndependently)
{
    CEchoFactory factory;
    CServerSocket server(factory, "127.0.0.1", PickTestPort(0));
    EXPECT_FALSE(server.IsListening());
    // Construction alone leaves the server idle; the first Poll opens the listening socket.
    server.Poll();
    ASSERT_TRUE(server.IsListening());
    auto first = Connect(server);
    auto second = Connect(server);
    ASSERT_EQ(server.GetConnectionCount(), 2u);
    // Both peers are reported as the bare loopback address, with no port.
    EXPECT_EQ(factory.m_peers, (std::vector<std::string> {"127.0.0.1", "127.0.0.1"}));
    first->Send("one");
    second->Send("two");
    // Each client must get back exactly its own text, never the other client's.
    EXPECT_TRUE(first->PumpUntil([&] { server.Poll(); }, [&] { return first->GetReceived() == "one"; }));
    EXPECT_TRUE(second->PumpUntil([&] { server.Poll(); }, [&] { return second->GetReceived() == "two"; }));
    // Destroying the first client closes its connection. The second client's pump only keeps
    // polling until the server notices and the count drops to one.
    first.reset();
    second->PumpUntil([&] { server.Poll(); }, [&] { return server.GetConnectionCount() == 1; });
    EXPECT_EQ(server.GetConnectionCount(), 1u);
}

TEST_F(ServerSocketTest, ConnectionsBeyondOnePassAllGetTheirTurn)
{
    CEchoFactory factory;
    // Every test in this file passes a different index to PickTestPort; keep them distinct when
    // adding one.
    CServerSocket server(factory, "127.0.0.1", PickTestPort(8));
    server.Poll();
    std::vector<std::unique_ptr<CLoopbackClient>> clients;
    // WatchLimit + 6 connections are more than WatchLimit, so the connections past that limit must
    // still be accepted and served on later polls.
    for (std::size_t index = 0; index < CServerSocket::WatchLimit + 6; ++index)
        clients.push_back(Connect(server));
    ASSERT_EQ(server.GetConnectionCount(), CServerSocket::WatchLimit + 6);
    // Each client sends its own index as text, so a misrouted reply shows which connection got it.
    for (std::size_t index = 0; index < clients.size(); ++index)
        clients[index]->Send(std::to_string(index));
    for (std::size_t index = 0; index < clients.size(); ++index) {
        CLoopbackClient& client = *clients[index];
        EXPECT_TRUE(
            client.PumpUntil([&] { server.Poll(); }, [&] { return client.GetReceived() == std::to_string(index); }))
            << index;
    }
}

TEST_F(ServerSocketTest, PortInUseIsRetriedUntilItIsFree)
{
    CEchoFactory factory;
    const std::uint16_t port = PickTestPort(1);
    // The occupant is held on the heap so that it can be destroyed mid-test to free the port.
    auto occupant = std::make_unique<CServerSocket>(factory, "127.0.0.1", port);
    occupant->Poll();
    ASSERT_TRUE(occupant->IsListening());
    CServerSocket server(factory, "127.0.0.1", port);
    // While the port is taken, every Poll fails to listen but leaves the server trying again on
    // the next one.
    for (int pass = 0; pass < 3; ++pass) {
        server.Poll();
        EXPECT_FALSE(server.IsListening());
    }
    occupant.reset();
    // A single Poll after the port frees is enough to start listening.
    server.Poll();
    EXPECT_TRUE(server.IsListening());
    auto client = Connect(server);
    EXPECT_EQ(server.GetConnectionCount(), 1u);
}

TEST_F(ServerSocketTest, LoopbackServerRefusesAnotherLocalAddress)
{
    CEchoFactory factory;
    const std::uint16_t port = PickTestPort(2);
    {
        CServerSocket server(factory, "127.0.0.1", port);
        server.Poll();
        ASSERT_TRUE(server.IsListening());
        CLoopbackClient other("127.0.0.2", port);
        EXPECT_FALSE(other.IsConnected());
        CLoopbackClient loopback("127.0.0.1", port);
        EXPECT_TRUE(loopback.IsConnected());
    }
    // Named explicitly, every address answers.
    CServerSocket server(factory, "0.0.0.0", port);
    server.Poll();
    ASSERT_TRUE(server.IsListening());
    CLoopbackClient other("127.0.0.2", port);
    EXPECT_TRUE(other.IsConnected());
}

TEST_F(ServerSocketTest, AddressThatIsNoNumberNeverListens)
{
    CEchoFactory factory;
    // A host name is not turned into an address, so the server stays idle after Poll.
    CServerSocket server(factory, "localhost", PickTestPort(3));
    server.Poll();
    EXPECT_FALSE(server.IsListening());
}

TEST_F(ServerSocketTest, RequestSplitAcrossSegmentsAndPolls)
{
    CRecordingFactory factory;
    CServerSocket server(factory, "127.0.0.1", PickTestPort(4));
    server.Poll();
    auto client = Connect(server);
    const std::string request = "POST /lua/main HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello";
    // One byte per send, with three polls after each, makes the actor see the request line,
    // headers and body across many reads. Its parser must carry partial state between them, and
    // the 5-byte body hello must still arrive whole.
    for (const char byte : request) {
        client->Send(std::string(1, byte));
        for (int pass = 0; pass < 3; ++pass)
            server.Poll();
    }
    EXPECT_EQ(Bodies(server, *client, 1), (std::vector<std::string> {"POST /lua/main hello"}));
}

TEST_F(ServerSocketTest, PipelinedRequestsAreAnsweredInOrder)
{
    CRecordingFactory factory;
    CServerSocket server(factory, "127.0.0.1", PickTestPort(5));
    server.Poll();
    auto client = Connect(server);
    // All three requests go out in one send. Content-Length 2 alone separates the body hi from the
    // GET that follows it, and the answers must come back in request order with the connection
    // still open.
    client->Send(
        "GET /var/a HTTP/1.1\r\n\r\nPOST /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nhiGET /trace HTTP/1.1\r\n\r\n");
    EXPECT_EQ(Bodies(server, *client, 3), (std::vector<std::string> {"GET /var/a", "POST /x hi", "GET /trace"}));
    EXPECT_FALSE(client->IsClosed());
}

TEST_F(ServerSocketTest, MalformedRequestClosesOnlyItsConnection)
{
    CRecordingFactory factory;
    CServerSocket server(factory, "127.0.0.1", PickTestPort(6));
    server.Poll();
    auto good = Connect(server);
    auto bad = Connect(server);
    // The recording actor overrides only GET and POST, and the test expects this DELETE to make
    // the server close that connection.
    bad->Send("DELETE / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(bad->PumpUntil([&] { server.Poll(); }, [&] { return bad->IsClosed(); }));
    good->Send("GET /still HTTP/1.1\r\n\r\n");
    // The good connection must still be served and must remain the only one counted.
    EXPECT_EQ(Bodies(server, *good, 1), (std::vector<std::string> {"GET /still"}));
    EXPECT_EQ(server.GetConnectionCount(), 1u);
}

}  // namespace
}  // namespace navarel
