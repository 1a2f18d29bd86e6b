#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The TCP side of the platform layer: name lookup and non-blocking client
// sockets. Calls that fail give the system's error number in errorCode.
namespace navarel::platform {

using SocketHandle = int;
inline constexpr SocketHandle InvalidSocket = -1;

// An IPv4 or IPv6 address with its port, kept opaque to callers.
struct SocketAddress {
    std::array<std::uint8_t, 128> m_storage {};
    std::uint32_t m_size = 0;
};

enum class SocketStatus {
    Done,
    // Non-blocking socket: nothing could be done now; for Connect, the
    // connection is being made.
    WouldBlock,
    Failed,
};

// Makes sockets safe to use in this process (a write to a connection the peer
// closed fails instead of ending the process). Idempotent.
void PrepareSockets();

// A dotted IPv4 number ("127.0.0.1") with the port; nothing when the text is
// not one.
std::optional<SocketAddress> ParseIpv4Address(std::string_view host, std::uint16_t port);

// Waits for the system's name lookup and keeps its first address. Returns true
// on failure with the resolver's error code.
bool ResolveHostName(const std::string& host, std::uint16_t port, SocketAddress& address, int& errorCode);

// A TCP socket for the address's family with lingering off and Nagle's
// algorithm off; InvalidSocket on failure.
SocketHandle CreateTcpSocket(const SocketAddress& address, bool nonBlocking, int& errorCode);

// Switches an open socket between blocking and non-blocking mode; true on
// failure.
bool SetSocketNonBlocking(SocketHandle socket, bool nonBlocking);

SocketStatus Connect(SocketHandle socket, const SocketAddress& address, int& errorCode);

// Whether the socket can take data now, without waiting.
SocketStatus TestWritable(SocketHandle socket, int& errorCode);

// The error of a connection attempt that ended (0 while none).
int GetPendingSocketError(SocketHandle socket);

SocketStatus SendBytes(SocketHandle socket, const void* data, std::size_t size, std::size_t& sent, int& errorCode);

// Done with received 0 means the peer closed the connection.
SocketStatus ReceiveBytes(SocketHandle socket, void* buffer, std::size_t size, std::size_t& received, int& errorCode);

// Sentences for the error codes of the calls above and of the name lookup.
std::string DescribeSocketError(int errorCode);
std::string DescribeLookupError(int errorCode);

// A non-blocking TCP socket listening at the address, with lingering off,
// address reuse on and Nagle's algorithm off; InvalidSocket on failure.
SocketHandle CreateListeningSocket(const SocketAddress& address, int backlog, int& errorCode);

// Takes one waiting connection as a non-blocking socket with Nagle's
// algorithm off, and the peer's dotted address. WouldBlock when none waits.
SocketStatus AcceptConnection(SocketHandle listening, SocketHandle& connection, std::string& peer, int& errorCode);

// One socket to test for readiness, and what the test found. A socket whose
// peer hung up or that has an error counts as readable, so that its next
// receive tells what happened.
struct SocketReadiness {
    SocketHandle m_socket = InvalidSocket;
    bool m_wantWrite = false;
    bool m_readable = false;
    bool m_writable = false;
};

// Tests every entry without waiting; the number of ready sockets, or -1 on
// failure with the error code.
int TestReadiness(SocketReadiness* entries, std::size_t count, int& errorCode);

// Shuts both directions down and closes the handle.
void CloseSocket(SocketHandle socket);

}  // namespace navarel::platform
