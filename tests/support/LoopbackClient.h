#pragma once

#include "PLATFORM/Socket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace navarel::test {

// A TCP client for tests of servers that run in the test's own thread: it
// connects (the system completes the connection while the server has not
// yet accepted it), then never blocks, so the test polls the server and
// reads the answers in turn.
class CLoopbackClient {
public:
    CLoopbackClient(const std::string& address, std::uint16_t port);
    CLoopbackClient(const CLoopbackClient&) = delete;
    CLoopbackClient& operator=(const CLoopbackClient&) = delete;
    ~CLoopbackClient();

    bool IsConnected() const { return m_socket != platform::InvalidSocket; }
    // The peer closed the connection (or it failed).
    bool IsClosed() const { return m_closed; }
    const std::string& GetReceived() const { return m_received; }

    void Send(std::string_view bytes);
    // Takes what has arrived, without waiting.
    void ReceiveAvailable();
    // Polls the server and receives until done() holds or two seconds
    // passed; returns done().
    bool PumpUntil(const std::function<void()>& pollServer, const std::function<bool()>& done);
    // Takes the bodies of the complete HTTP responses received so far.
    std::vector<std::string> TakeResponseBodies();

private:
    platform::SocketHandle m_socket = platform::InvalidSocket;
    std::string m_received;
    bool m_closed = false;
};

// A port for a test server, different for test programs running at once.
std::uint16_t PickTestPort(std::uint16_t offset);

}  // namespace navarel::test
