/*
 * Runs CHttpSocket against a local test server. The tests cover the exact bytes of the requests
 * written, responses read into memory or a file, redirects, header joining, multipart uploads, the
 * memory limit, name lookup on a slow resolver, and failures before any connection. Get and Post
 * return true when they fail at once. Otherwise Finish polls the socket until Poll hands over a
 * body or reports failure, and the outcome is read through GetErrorKind, GetErrorText,
 * GetStatusCode and GetResponseHeaders.
 */
#include "NETWORK/CHttpSocket.h"
#include "NETWORK/CMimeMultiPart.h"
#include "NETWORK/HttpText.h"
#include "NETWORK/TestHttpServer.h"
#include "PLATFORM/Clock.h"

#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace navarel {
namespace {

using test::TestHttpServer;

// Summary of one exchange; body and length are filled only when Poll delivered a body.
struct Exchange {
    bool failed = false;
    NetworkError error = NetworkError::None;
    std::uint32_t status = 0;
    std::string body;
    std::uint64_t length = 0;
    std::string errorText;
};

// Polls as the frame loop does until the response is complete or has failed;
// a reply that never ends fails the test after a bound.
Exchange Finish(CHttpSocket& socket, bool requestFailed)
{
    Exchange exchange;
    // Start of the 30-second bound that keeps a stuck reply from hanging the test run.
    const auto start = platform::GetMonotonicMilliseconds();
    std::optional<CHttpSocket::CBody> body;
    bool failed = requestFailed;
    // Poll returns true on failure and fills body once the response is complete; either one ends
    // the loop.
    while (!failed && !body) {
        failed = socket.Poll(body);
        if (platform::GetMonotonicMilliseconds() - start > 30000) {
            ADD_FAILURE() << "no end of the response within 30 s";
            break;
        }
        // Sleeps 1 ms between polls so the loop does not spin; the sleep is skipped after the
        // final poll.
        if (!failed && !body)
            platform::SleepMilliseconds(1);
    }
    exchange.failed = failed;
    // The error kind is read only on failure, so a successful exchange always reports None.
    exchange.error = failed ? socket.GetErrorKind() : NetworkError::None;
    exchange.errorText = socket.GetErrorText();
    exchange.status = socket.GetStatusCode();
    if (body) {
        exchange.body = body->m_bytes;
        exchange.length = body->m_length;
    }
    return exchange;
}

// Builds the socket from the URL and requests its path and query; a non-empty outputFile sends the
// body to that file instead of memory.
Exchange FetchUrl(const std::string& url, const std::string& outputFile = {}, SocketSettings settings = {})
{
    const CUrl parsed(url);
    auto socket = CHttpSocket::ForUrl(parsed, std::move(settings));
    socket->SetNonBlocking(true);
    if (!outputFile.empty())
        socket->SetOutputFile(outputFile);
    const bool failed = socket->Get(parsed.GetPathAndQuery());
    return Finish(*socket, failed);
}

class HttpSocketTest : public testing::Test {
protected:
    // Port 0 means the server never started; an ASSERT in SetUp stops the test before it runs.
    void SetUp() override { ASSERT_NE(m_server.GetPort(), 0) << "the test server did not start"; }

    TestHttpServer m_server;
};

// The expected text fixes the header order: Host, User-Agent, Connection and Cache-Control come
// first, then Content-Length for a POST, then the set headers sorted by name. Here X-B,
// Content-Type and X-A are written as Content-Type, X-A, X-B.
TEST_F(HttpSocketTest, RequestsAreWrittenByteForByte)
{
    CHttpSocket socket("127.0.0.1", m_server.GetPort());
    socket.SetNonBlocking(true);
    socket.SetHeaders({{"X-B", "2"}, {"Content-Type", "text/plain"}, {"X-A", "1"}});
    // The path is given without a leading slash, and the request line has one added.
    const auto get = Finish(socket, socket.Get("echo-request?x=1"));
    ASSERT_FALSE(get.failed) << get.errorText;
    EXPECT_EQ(get.body,
        "GET /echo-request?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "User-Agent: CHttpSocket/1.0 (Windows) Navarel Framework\r\nConnection: Keep-Alive\r\n"
        "Cache-Control: no-cache\r\nContent-Type: text/plain\r\nX-A: 1\r\nX-B: 2\r\n\r\n");

    // The same connection serves the next request.
    const auto post = Finish(socket, socket.Post("/echo-request", "a=1&b=&c"));
    // Content-Length 8 is the length of "a=1&b=&c", which is sent after the blank line unchanged.
    ASSERT_FALSE(post.failed) << post.errorText;
    EXPECT_EQ(post.body,
        "POST /echo-request HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "User-Agent: CHttpSocket/1.0 (Windows) Navarel Framework\r\nConnection: Keep-Alive\r\n"
        "Cache-Control: no-cache\r\nContent-Length: 8\r\nContent-Type: text/plain\r\nX-A: 1\r\nX-B: 2\r\n\r\n"
        "a=1&b=&c");
}

struct ResponseCase {
    const char* path;
    bool failed;
    NetworkError error;
    std::uint32_t status;
    std::string body;
};

TEST_F(HttpSocketTest, ReadsResponsesIntoMemory)
{
    using namespace std::string_literals;
    // GET redirects, absolute or relative, end at /hello's body; /loop ends in TooManyRedirects.
    const ResponseCase cases[] = {
        {"/hello", false, NetworkError::None, 200, "Hello, world"},
        {"/empty", false, NetworkError::None, 200, ""},
        {"/missing", false, NetworkError::None, 404, "no such page"},
        {"/chunked", false, NetworkError::None, 200, "abcdefghijklmnopqrstuvwxyzHELLO"},
        {"/binary", false, NetworkError::None, 200, "AB\0CD\xff\0EF"s},
        {"/redirect", false, NetworkError::None, 200, "Hello, world"},
        {"/redirect-relative", false, NetworkError::None, 200, "Hello, world"},
        {"/loop", true, NetworkError::TooManyRedirects, 0, ""},
        {"/early-close", true, NetworkError::ClosedBeforeComplete, 0, ""},
        {"/early-close-chunked", true, NetworkError::ClosedBeforeComplete, 0, ""},
        {"/no-framing", true, NetworkError::NoBodyFraming, 0, ""},
        {"/big-header", true, NetworkError::HeaderBlockTooLarge, 0, ""},
    };
    // Every case is run in both non-blocking and blocking mode through the same Finish loop.
    for (const bool nonBlocking : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (nonBlocking ? " non-blocking" : " blocking"));
            CHttpSocket socket("127.0.0.1", m_server.GetPort());
            socket.SetNonBlocking(nonBlocking);
            const auto exchange = Finish(socket, socket.Get(c.path));
            EXPECT_EQ(exchange.failed, c.failed) << exchange.errorText;
            EXPECT_EQ(exchange.error, c.error);
            EXPECT_EQ(exchange.body, c.body);
            // The reported length must match the body size, so it is 0 for every failed case.
            EXPECT_EQ(exchange.length, c.body.size());
            // Status is compared only for successful exchanges.
            if (!c.failed)
                EXPECT_EQ(exchange.status, c.status);
        }
    }
}

// The body holds 9 bytes, zero bytes included, while TextUpToFirstZero stops at the first zero
// after "AB".
TEST_F(HttpSocketTest, BinaryBodyReadsAsTextUpToItsFirstZeroByte)
{
    const auto exchange = FetchUrl(m_server.Url("/binary"));
    ASSERT_FALSE(exchange.failed) << exchange.errorText;
    EXPECT_EQ(exchange.length, 9u);
    EXPECT_EQ(TextUpToFirstZero(exchange.body), "AB");
}

// A POST is not redirected: the 302 and its Location header come back to the caller, with an empty
// body.
TEST_F(HttpSocketTest, RedirectOfPostIsReturned)
{
    CHttpSocket socket("127.0.0.1", m_server.GetPort());
    socket.SetNonBlocking(true);
    const auto exchange = Finish(socket, socket.Post("/redirect", "x=1"));
    ASSERT_FALSE(exchange.failed) << exchange.errorText;
    EXPECT_EQ(exchange.status, 302u);
    EXPECT_EQ(exchange.body, "");
    // Response header names are looked up in lowercase.
    EXPECT_EQ(socket.GetResponseHeaders().at("location"),
        "http://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/hello");
}

// The server sends x-joined in pieces and x-folded as a folded line, and they come back joined as
// the parser test expects.
TEST_F(HttpSocketTest, RepeatedHeadersAreJoined)
{
    CHttpSocket socket("127.0.0.1", m_server.GetPort());
    socket.SetNonBlocking(true);
    const auto exchange = Finish(socket, socket.Get("/duplicate"));
    ASSERT_FALSE(exchange.failed) << exchange.errorText;
    EXPECT_EQ(socket.GetResponseHeaders().at("x-joined"), "abcd");
    EXPECT_EQ(socket.GetResponseHeaders().at("x-folded"), "onetwo");
    EXPECT_EQ(exchange.body, "ok");
}

struct FileCase {
    const char* path;
    bool failed;
    NetworkError error;
    // What the target file holds afterwards; it held "old save" before.
    std::string contents;
};

// With an output file, the old contents survive every failure, including an empty body
// (NothingWritten). The in-memory body stays empty either way, and length is the file's byte count
// on success and 0 on failure.
TEST_F(HttpSocketTest, FileOutputReplacesTheTargetOnlyWhenTheBodyArrivedWhole)
{
    using namespace std::string_literals;
    const FileCase cases[] = {
        {"/binary", false, NetworkError::None, "AB\0CD\xff\0EF"s},
        {"/chunked", false, NetworkError::None, "abcdefghijklmnopqrstuvwxyzHELLO"},
        {"/empty", true, NetworkError::NothingWritten, "old save"},
        {"/early-close", true, NetworkError::ClosedBeforeComplete, "old save"},
        {"/early-close-chunked", true, NetworkError::ClosedBeforeComplete, "old save"},
        {"/big-header", true, NetworkError::HeaderBlockTooLarge, "old save"},
    };
    const test::TemporaryGameFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto target = folder.GetPath() / "slot.dat";
        // The old save is rewritten before each case so that every case starts from the same
        // contents.
        folder.WriteFile("slot.dat", "old save");
        const auto exchange = FetchUrl(m_server.Url(c.path), target.string());
        EXPECT_EQ(exchange.failed, c.failed) << exchange.errorText;
        EXPECT_EQ(exchange.error, c.error);
        EXPECT_EQ(exchange.body, "");
        EXPECT_EQ(exchange.length, c.failed ? 0 : c.contents.size());
        EXPECT_EQ(test::TemporaryGameFolder::ReadFile(target), c.contents);
        // No ".part" file may remain after either success or failure.
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    }
}

TEST_F(HttpSocketTest, MultipartUploadIsParsedBackByTheServer)
{
    // The length 14 is given explicitly because the literal holds a zero byte. The bytes also hold
    // CRLF followed by "--data", which looks like a boundary line, and a 0xff byte.
    const std::string fileBytes("save\0\r\n--data\xff", 14);
    std::vector<CMimeMultiPart> parts;
    parts.emplace_back("Content-Disposition: form-data; name=\"mode\"", "up");
    parts.emplace_back("Content-Disposition: form-data; name=\"file\"; filename=\"slot.dat\"\r\n"
                       "Content-Type: application/octet-stream",
        CBinaryStream::CMemoryInfo::Borrow(fileBytes.data(), static_cast<std::uint32_t>(fileBytes.size())));
    CBinaryStream stream;
    // WriteMultipart returns the boundary it used, and that boundary must appear in the
    // Content-Type header below.
    const std::string boundary = WriteMultipart(stream, parts);
    const auto memory = stream.GetMemory();

    CHttpSocket socket("127.0.0.1", m_server.GetPort());
    socket.SetNonBlocking(true);
    socket.SetHeaders({{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    // The written stream is sent as the POST body, viewed by pointer and size so that its zero
    // bytes are kept.
    const std::string_view body(reinterpret_cast<const char*>(memory->GetData()), memory->GetSize());
    const auto exchange = Finish(socket, socket.Post("/upload", body));
    ASSERT_FALSE(exchange.failed) << exchange.errorText;
    // The upload endpoint echoes each part's header lines joined by " | " and its body as
    // hexadecimal bytes, so the 14 file bytes come back as 28 digits.
    EXPECT_EQ(exchange.body,
        "Content-Disposition: form-data; name=\"mode\" => 7570\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"slot.dat\" | "
        "Content-Type: application/octet-stream => 73617665000d0a2d2d64617461ff");
}

TEST_F(HttpSocketTest, BodyOverTheMemoryLimitFails)
{
    // The /huge reply is larger than the socket's default in-memory limit.
    const auto exchange = FetchUrl(m_server.Url("/huge"));
    EXPECT_TRUE(exchange.failed);
    EXPECT_EQ(exchange.error, NetworkError::BodyTooLargeForMemory);
}

TEST_F(HttpSocketTest, SlowNameLookupDoesNotHoldTheCaller)
{
    std::atomic<int> lookups {0};
    SocketSettings settings;
    // The resolver returns true on failure after setting errorCode; each call takes 300 ms, so the
    // timing below shows whether the caller waited for it.
    settings.m_resolver = [&lookups](const std::string& host, std::uint16_t port, platform::SocketAddress& address,
                              int& errorCode) {
        ++lookups;
        platform::SleepMilliseconds(300);
        // Any other host fails with code -2, which GetErrorCode must report unchanged.
        if (host != "navarel.test") {
            errorCode = -2;
            return true;
        }
        address = *platform::ParseIpv4Address("127.0.0.1", port);
        return false;
    };
    CHttpSocket socket("navarel.test", m_server.GetPort(), CClientSocket::Security::Plain, settings);
    socket.SetNonBlocking(true);
    const auto start = platform::GetMonotonicMilliseconds();
    const bool failed = socket.Get("/hello");
    // Get returns in under 200 ms although the lookup takes 300 ms, and the request waits in
    // pending bytes until it can be sent.
    EXPECT_LT(platform::GetMonotonicMilliseconds() - start, 200u);
    EXPECT_GT(socket.GetPendingBytes(), 0u);
    const auto exchange = Finish(socket, failed);
    ASSERT_FALSE(exchange.failed) << exchange.errorText;
    EXPECT_EQ(exchange.body, "Hello, world");
    // The host is looked up once for the whole exchange.
    EXPECT_EQ(lookups, 1);

    CHttpSocket unknown("unknown.test", m_server.GetPort(), CClientSocket::Security::Plain, settings);
    unknown.SetNonBlocking(true);
    const auto notFound = Finish(unknown, unknown.Get("/hello"));
    EXPECT_TRUE(notFound.failed);
    EXPECT_EQ(notFound.error, NetworkError::HostNotResolved);
    EXPECT_EQ(unknown.GetErrorCode(), -2);
    // A failed lookup counts as failing before a connection was made.
    EXPECT_TRUE(unknown.FailedBeforeConnecting());
}

}  // namespace

// Get fails synchronously with HostNotResolved, without needing a Poll.
TEST(HttpSocket, RequestWithoutHostFailsAtOnce)
{
    const CUrl url("http://no-path.test");
    auto socket = CHttpSocket::ForUrl(url);
    socket->SetNonBlocking(true);
    EXPECT_TRUE(socket->Get(url.GetPathAndQuery()));
    EXPECT_EQ(socket->GetErrorKind(), NetworkError::HostNotResolved);
    EXPECT_TRUE(socket->FailedBeforeConnecting());
}

// Polling before any request fails with ReceiveWhileNotConnected and hands over no body.
TEST(HttpSocket, PollWithoutConnectionFails)
{
    CHttpSocket socket("127.0.0.1", 1);
    std::optional<CHttpSocket::CBody> body;
    EXPECT_TRUE(socket.Poll(body));
    EXPECT_FALSE(body);
    EXPECT_EQ(socket.GetErrorKind(), NetworkError::ReceiveWhileNotConnected);
}

TEST(HttpSocket, RefusedConnectionFails)
{
    // The server is created and destroyed in the block to obtain a port that was free a moment
    // ago.
    int port = 0;
    {
        // A port that was just free: nothing listens there any more.
        const TestHttpServer server;
        port = server.GetPort();
    }
    ASSERT_NE(port, 0);
    CHttpSocket socket("127.0.0.1", port);
    socket.SetNonBlocking(true);
    const auto exchange = Finish(socket, socket.Get("/hello"));
    EXPECT_TRUE(exchange.failed);
    // Either kind is accepted, because the refusal can be reported as ConnectFailed or as
    // ConnectionAttemptFailed.
    EXPECT_TRUE(
        exchange.error == NetworkError::ConnectFailed || exchange.error == NetworkError::ConnectionAttemptFailed)
        << exchange.errorText;
    EXPECT_NE(socket.GetErrorCode(), 0);
    // After the refusal the socket is back in NotConnected and keeps a non-zero error code.
    EXPECT_EQ(socket.GetState(), CClientSocket::ConnectionState::NotConnected);
}

}  // namespace navarel
