/*
 * Checks the TLS side of the HTTP client against the Python test server, started with certificates
 * from the test data. Every request resolves its host to the loopback address through a custom
 * resolver, runs non-blocking, and is polled until a body or a failure comes. A table of
 * certificate and trust combinations checks which handshakes succeed, and which error kind and
 * text a rejection reports. Further tests check a multi-megabyte body and how ForUrl picks the
 * security and the port from a URL.
 */
#include "NETWORK/CHttpSocket.h"
#include "NETWORK/TestHttpServer.h"
#include "PLATFORM/Clock.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

using test::NetworkTestData;
using test::TestHttpServer;

// Names under ".test" reach the test server through this lookup, so no name
// service is ever asked.
SocketSettings TestSettings(bool trustTestAuthority)
{
    SocketSettings settings;
    // The test authority is trusted only when asked. Without it, only the default trust in the
    // settings applies, and the system store only case expects that to reject the server.
    if (trustTestAuthority)
        settings.m_trustedCaFile = NetworkTestData("ca.pem");
    settings.m_resolver = [](const std::string&, std::uint16_t port, platform::SocketAddress& address, int&) {
        address = *platform::ParseIpv4Address("127.0.0.1", port);
        return false;
    };
    return settings;
}

struct TlsOutcome {
    bool failed = false;
    NetworkError error = NetworkError::None;
    std::string body;
    std::string errorText;
};

TlsOutcome FetchOverTls(const std::string& host, int port, bool trustTestAuthority, const std::string& path)
{
    CHttpSocket socket(host, port, CClientSocket::Security::Tls, TestSettings(trustTestAuthority));
    socket.SetNonBlocking(true);
    bool failed = socket.Get(path);
    std::optional<CHttpSocket::CBody> body;
    const auto start = platform::GetMonotonicMilliseconds();
    // Polls with a 1 ms sleep until a failure, a body or 20 seconds, so a stalled handshake fails
    // the test instead of hanging it.
    while (!failed && !body && platform::GetMonotonicMilliseconds() - start < 20000) {
        failed = socket.Poll(body);
        platform::SleepMilliseconds(1);
    }
    EXPECT_TRUE(failed || body) << "no end of the exchange within 20 s";
    // The error kind is reported only on failure, and a missing body becomes an empty string.
    return {
        failed, failed ? socket.GetErrorKind() : NetworkError::None, body ? body->m_bytes : "", socket.GetErrorText()};
}

struct TlsCase {
    const char* name;
    const char* certificate;
    const char* key;
    const char* host;
    bool trustTestAuthority;
    bool failed;
    NetworkError error;
    // Part of the error text that names the reason.
    const char* reason;
};

TEST(Tls, ServerCertificateIsVerifiedAgainstTrustedAuthoritiesAndTheHostName)
{
    // Only the first two cases succeed: the authority is trusted and the host, by name or by
    // address, matches. The other three fail on a missing issuer under default trust, on a
    // self-signed certificate and on a certificate for another name, and all three must report
    // CertificateRejected.
    const TlsCase cases[] = {
        {"trusted name", "server.pem", "server.key", "navarel.test", true, false, NetworkError::None, ""},
        {"trusted address", "server.pem", "server.key", "127.0.0.1", true, false, NetworkError::None, ""},
        {"system store only", "server.pem", "server.key", "navarel.test", false, true,
            NetworkError::CertificateRejected, "unable to get local issuer certificate"},
        {"self-signed", "self-signed.pem", "self-signed.key", "navarel.test", true, true,
            NetworkError::CertificateRejected, "self-signed certificate"},
        {"other name", "wrong-name.pem", "wrong-name.key", "navarel.test", true, true,
            NetworkError::CertificateRejected, "hostname mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own server with that case's certificate and key, and the server
        // stops when the iteration ends.
        const TestHttpServer server(c.certificate, c.key);
        ASSERT_NE(server.GetPort(), 0) << "the TLS test server did not start";
        const auto outcome = FetchOverTls(c.host, server.GetPort(), c.trustTestAuthority, "/chunked");
        EXPECT_EQ(outcome.failed, c.failed) << outcome.errorText;
        EXPECT_EQ(outcome.error, c.error);
        if (c.failed) {
            EXPECT_NE(outcome.errorText.find(c.reason), std::string::npos) << outcome.errorText;
        } else {
            // The /chunked answer is expected to arrive joined into one body.
            EXPECT_EQ(outcome.body, "abcdefghijklmnopqrstuvwxyzHELLO");
        }
    }
}

TEST(Tls, LargeBodyArrivesWhole)
{
    const TestHttpServer server("server.pem", "server.key");
    ASSERT_NE(server.GetPort(), 0);
    const auto outcome = FetchOverTls("navarel.test", server.GetPort(), true, "/large");
    ASSERT_FALSE(outcome.failed) << outcome.errorText;
    // 3u << 20 is 3,145,728 bytes.
    ASSERT_EQ(outcome.body.size(), 3u << 20);
    for (std::size_t i = 0; i < outcome.body.size(); ++i) {
        // Byte i must equal i modulo 251. The loop stops at the first mismatch, so a shifted body
        // gives one failure rather than millions.
        if (static_cast<unsigned char>(outcome.body[i]) != i % 251) {
            ADD_FAILURE() << "byte " << i << " out of place";
            break;
        }
    }
}

TEST(Tls, HttpsUrlGoesOverTlsOnItsPort)
{
    const TestHttpServer server("server.pem", "server.key");
    ASSERT_NE(server.GetPort(), 0);
    const CUrl url(server.Url("/echo-request"));
    auto socket = CHttpSocket::ForUrl(url, TestSettings(true));
    // ForUrl chooses TLS from the https scheme and takes the server's port from the URL.
    EXPECT_EQ(socket->GetSecurity(), CClientSocket::Security::Tls);
    EXPECT_EQ(socket->GetPort(), server.GetPort());
    socket->SetNonBlocking(true);
    bool failed = socket->Get(url.GetPathAndQuery());
    std::optional<CHttpSocket::CBody> body;
    const auto start = platform::GetMonotonicMilliseconds();
    while (!failed && !body && platform::GetMonotonicMilliseconds() - start < 20000) {
        failed = socket->Poll(body);
        platform::SleepMilliseconds(1);
    }
    ASSERT_FALSE(failed) << socket->GetErrorText();
    ASSERT_TRUE(body);
    // The server echoes the raw request, and the test expects the Host header to carry the address
    // without the port.
    EXPECT_TRUE(body->m_bytes.starts_with("GET /echo-request HTTP/1.1\r\nHost: 127.0.0.1\r\n")) << body->m_bytes;

    // Without a port the scheme's own applies.
    EXPECT_EQ(CHttpSocket::ForUrl(CUrl("https://example.test/"))->GetPort(), 443);
    EXPECT_EQ(CHttpSocket::ForUrl(CUrl("https://example.test/"))->GetSecurity(), CClientSocket::Security::Tls);
    EXPECT_EQ(CHttpSocket::ForUrl(CUrl("http://example.test/"))->GetPort(), 80);
    // The http scheme gives Security::Plain as well as port 80.
    EXPECT_EQ(CHttpSocket::ForUrl(CUrl("http://example.test/"))->GetSecurity(), CClientSocket::Security::Plain);
}

}  // namespace
}  // namespace navarel
