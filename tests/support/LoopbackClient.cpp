/*
 * Connects a non-blocking TCP client so that a test can drive a server in its own thread. The test
 * alternates between polling the server and draining the client's socket, usually through
 * PumpUntil. Received bytes pile up in m_received until TakeResponseBodies cuts complete HTTP
 * responses off its front. If the address cannot be parsed or the connection cannot be set up, the
 * socket stays invalid and IsConnected is false, so Send and ReceiveAvailable do nothing.
 */
#include "support/LoopbackClient.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace navarel::test {

CLoopbackClient::CLoopbackClient(const std::string& address, std::uint16_t port)
{
    platform::PrepareSockets();
    const auto target = platform::ParseIpv4Address(address, port);
    if (!target)
        return;
    int errorCode = 0;
    m_socket = platform::CreateTcpSocket(*target, false, errorCode);
    if (m_socket == platform::InvalidSocket)
        return;
    // The connect must finish with Done. A true result from SetSocketNonBlocking is taken as
    // failure, and either case leaves the client unconnected.
    if (platform::Connect(m_socket, *target, errorCode) != platform::SocketStatus::Done ||
        platform::SetSocketNonBlocking(m_socket, true)) {
        platform::CloseSocket(m_socket);
        m_socket = platform::InvalidSocket;
    }
}

CLoopbackClient::~CLoopbackClient()
{
    platform::CloseSocket(m_socket);
}

// Loops until every byte is out, dropping the part each call reports as sent. A Failed status
// marks the connection closed and discards the rest.
void CLoopbackClient::Send(std::string_view bytes)
{
    while (!bytes.empty() && IsConnected()) {
        std::size_t sent = 0;
        int errorCode = 0;
        if (platform::SendBytes(m_socket, bytes.data(), bytes.size(), sent, errorCode) ==
            platform::SocketStatus::Failed) {
            m_closed = true;
            return;
        }
        bytes.remove_prefix(sent);
    }
}

// Reads until the socket would block. A zero-byte read means the peer closed, and that ends
// reading for good through m_closed.
void CLoopbackClient::ReceiveAvailable()
{
    std::array<char, 65536> buffer {};
    while (IsConnected() && !m_closed) {
        std::size_t received = 0;
        int errorCode = 0;
        const platform::SocketStatus status =
            platform::ReceiveBytes(m_socket, buffer.data(), buffer.size(), received, errorCode);
        if (status == platform::SocketStatus::WouldBlock)
            return;
        if (status == platform::SocketStatus::Failed || received == 0) {
            m_closed = true;
            return;
        }
        m_received.append(buffer.data(), received);
    }
}

bool CLoopbackClient::PumpUntil(const std::function<void()>& pollServer, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pollServer();
        ReceiveAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked once more after the loop, so a condition met by the last poll before the two-second
    // deadline still counts as success.
    return done();
}

// Only a response whose headers and full Content-Length body have arrived is taken. A partial one
// stays buffered for a later call. For example, "…Content-Length: 2\r\n\r\nhi" yields "hi".
std::vector<std::string> CLoopbackClient::TakeResponseBodies()
{
    std::vector<std::string> bodies;
    for (;;) {
        const std::size_t headerEnd = m_received.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            break;
        const std::size_t lengthField = m_received.find("Content-Length: ");
        // A Content-Length found past the blank line belongs to a later response, so parsing stops
        // there.
        if (lengthField == std::string::npos || lengthField > headerEnd)
            break;
        // The offset 16 is the length of "Content-Length: ".
        const std::size_t length = std::strtoul(m_received.c_str() + lengthField + 16, nullptr, 10);
        if (m_received.size() < headerEnd + 4 + length)
            break;
        bodies.push_back(m_received.substr(headerEnd + 4, length));
        m_received.erase(0, headerEnd + 4 + length);
    }
    return bodies;
}

std::uint16_t PickTestPort(std::uint16_t offset)
{
    // Processes get ports 10 apart by pid modulo 2000, so offsets 0 to 9 stay distinct within a
    // process. For example, pid 12345 gives 23450 plus offset.
    return static_cast<std::uint16_t>(20000 + (::getpid() % 2000) * 10 + offset);
}

}  // namespace navarel::test
