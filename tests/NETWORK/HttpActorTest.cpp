/*
 * Checks CHttpActor's request parsing and response format without a network. CParsingActor is
 * built on an invalid socket and passes bytes straight to OnReceive, which gives true when the
 * connection is to close. It records each request that reaches OnGet or OnPost. SendResponse is
 * made public so a queued response can be read back.
 */
#include "NETWORK/CHttpActor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

using namespace std::string_literals;

// The parser alone, fed by the test instead of a socket.
class CParsingActor : public CHttpActor {
public:
    CParsingActor() : CHttpActor(platform::InvalidSocket, "") { }

    bool Feed(std::string_view bytes) { return OnReceive(bytes.data(), bytes.size()); }
    using CHttpActor::SendResponse;

    std::vector<std::string> m_requests;

protected:
    void OnGet(const std::string& path) override { m_requests.push_back("GET " + path); }
    void OnPost(const std::string& path, const char* body, std::size_t length) override
    {
        m_requests.push_back("POST " + path + " [" + std::string(body, length) + "]");
    }
};

TEST(HttpActor, MalformedRequestsClose)
{
    // The cases are an unknown method, a CR without LF in the request line or a header, and a POST
    // with no length. Also rejected are a negative length and 16777217, one byte over 16 MiB. A
    // request line or header longer than HeaderLimit with no end closes too.
    const std::vector<std::string> cases {
        "PUT / HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\rX",
        "GET / HTTP/1.1\r\nHost: a\rX",
        "POST /lua/f HTTP/1.1\r\n\r\n",
        "POST /lua/f HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
        "POST /lua/f HTTP/1.1\r\nContent-Length: 16777217\r\n\r\n",
        "GET /" + std::string(CHttpActor::HeaderLimit, 'a'),
        "GET / HTTP/1.1\r\nX: " + std::string(CHttpActor::HeaderLimit, 'a'),
    };
    for (const std::string& request : cases) {
        CParsingActor actor;
        EXPECT_TRUE(actor.Feed(request)) << request.substr(0, 60);
        EXPECT_TRUE(actor.m_requests.empty());
    }
}

TEST(HttpActor, HeadersAreFoldedAndMatchedWithoutCase)
{
    CParsingActor actor;
    // A lower-case method is accepted. The tab-led line folds into X-Long. The header name matches
    // regardless of case, and tabs and spaces after the colon are skipped.
    EXPECT_FALSE(actor.Feed("post /a HTTP/1.1\r\nX-Long: a\r\n\t b\r\ncontent-LENGTH:\t 3\r\n\r\nxyz"));
    EXPECT_FALSE(actor.Feed("POST /b HTTP/1.1\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_EQ(actor.m_requests, (std::vector<std::string> {"POST /a [xyz]", "POST /b []"}));
}

TEST(HttpActor, BodyMayHoldZeroBytesButAZeroEndsOtherwise)
{
    CParsingActor actor;
    EXPECT_FALSE(actor.Feed("POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\na\0b"s));
    // Content-Length counts the zero byte inside the POST body. After the complete GET, a zero
    // byte ends the input: GARBAGE yields no request and no close.
    EXPECT_FALSE(actor.Feed("GET /b HTTP/1.1\r\n\r\n\0GARBAGE"s));
    ASSERT_EQ(actor.m_requests.size(), 2u);
    EXPECT_EQ(actor.m_requests[0], "POST /a [a\0b]"s);
    EXPECT_EQ(actor.m_requests[1], "GET /b");
}

TEST(HttpActor, ResponseWireFormat)
{
    // 1 March 2026 10:02:03 UTC was a Sunday.
    const std::string response =
        CHttpActor::FormatResponse("200", "body", false, {{"X-B", "2"}, {"X-A", "1"}}, 1772359323);
    EXPECT_EQ(response,
        "HTTP/1.1 200\r\nDate: Sun, 01 Mar 2026 10:02:03 GMT\r\nConnection: close\r\n"
        "Content-Type: text/html\r\nContent-Length: 4\r\nX-A: 1\r\nX-B: 2\r\n\r\nbody");
    EXPECT_NE(
        CHttpActor::FormatResponse("200 OK", "", true, {}, 0).find("Connection: Keep-Alive\r\n"), std::string::npos);

    CParsingActor actor;
    // SendResponse formats the same way and queues the result instead of returning it.
    actor.SendResponse("200", "abc", true, {});
    EXPECT_NE(actor.GetQueuedData().find("\r\n\r\nabc"), std::string::npos);
}

}  // namespace
}  // namespace navarel
