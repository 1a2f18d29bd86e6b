/*
 * Thin POSIX wrappers for TCP sockets used in non-blocking style. Calls that may stop short return
 * a SocketStatus: Done, WouldBlock when the call would have had to wait (EAGAIN, EWOULDBLOCK or
 * EINPROGRESS), or Failed, with errno in errorCode; bool results are true on failure. Interrupted
 * system calls are retried. An outgoing connection runs Connect, then TestWritable until Done,
 * then GetPendingSocketError to learn whether it succeeded. SocketAddress carries raw sockaddr
 * bytes in m_storage with their length in m_size.
 */
#include "PLATFORM/Socket.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace navarel::platform {

namespace {

bool IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

const sockaddr* AsSockaddr(const SocketAddress& address)
{
    return reinterpret_cast<const sockaddr*>(address.m_storage.data());
}

}  // namespace

// The storage must hold any address family, as ResolveHostName copies up to its size.
static_assert(sizeof(SocketAddress::m_storage) >= sizeof(sockaddr_storage));

void PrepareSockets()
{
    // SIGPIPE is ignored once for the whole process, so a write to a closed connection by any path
    // returns EPIPE instead of ending the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::optional<SocketAddress> ParseIpv4Address(std::string_view host, std::uint16_t port)
{
    sockaddr_in ipv4 {};
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(port);
    const std::string text(host);
    if (text.empty() || ::inet_pton(AF_INET, text.c_str(), &ipv4.sin_addr) != 1)
        return std::nullopt;
    SocketAddress address;
    std::memcpy(address.m_storage.data(), &ipv4, sizeof ipv4);
    address.m_size = sizeof ipv4;
    return address;
}

bool ResolveHostName(const std::string& host, std::uint16_t port, SocketAddress& address, int& errorCode)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    // The port goes to getaddrinfo as decimal text, 8080 as "8080".
    const std::string service = std::to_string(port);
    errorCode = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &results);
    // True means failure; errorCode then holds a getaddrinfo code for DescribeLookupError, not an
    // errno.
    if (errorCode != 0)
        return true;
    // Only the first result is used; one longer than the storage is reported as EAI_FAMILY.
    const bool fits = results && results->ai_addrlen <= address.m_storage.size();
    if (fits) {
        std::memcpy(address.m_storage.data(), results->ai_addr, results->ai_addrlen);
        address.m_size = static_cast<std::uint32_t>(results->ai_addrlen);
    }
    ::freeaddrinfo(results);
    errorCode = fits ? 0 : EAI_FAMILY;
    return !fits;
}

SocketHandle CreateTcpSocket(const SocketAddress& address, bool nonBlocking, int& errorCode)
{
    // An empty address (m_size 0) makes an IPv4 socket.
    const int family = address.m_size != 0 ? AsSockaddr(address)->sa_family : AF_INET;
    const int handle = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), IPPROTO_TCP);
    if (handle < 0) {
        errorCode = errno;
        return InvalidSocket;
    }
    // Lingering is off, so close returns at once while the system still sends queued data;
    // TCP_NODELAY sends small writes without gathering them. Failures of either option are
    // ignored.
    const linger noLinger {0, 0};
    const int noDelay = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    errorCode = 0;
    return handle;
}

bool SetSocketNonBlocking(SocketHandle socket, bool nonBlocking)
{
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0)
        return true;
    // The other flags are kept and only O_NONBLOCK changes.
    return ::fcntl(socket, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0;
}

SocketStatus Connect(SocketHandle socket, const SocketAddress& address, int& errorCode)
{
    int result = 0;
    do {
        result = ::connect(socket, AsSockaddr(address), address.m_size);
    } while (result != 0 && errno == EINTR);
    errorCode = result == 0 ? 0 : errno;
    if (result == 0)
        return SocketStatus::Done;
    // On a non-blocking socket EINPROGRESS means the connection is under way and is reported as
    // WouldBlock.
    return IsWouldBlock(errorCode) ? SocketStatus::WouldBlock : SocketStatus::Failed;
}

SocketStatus TestWritable(SocketHandle socket, int& errorCode)
{
    pollfd entry {socket, POLLOUT, 0};
    // A zero timeout makes this a check, never a wait; an interrupted poll counts as not yet
    // writable.
    const int result = ::poll(&entry, 1, 0);
    if (result < 0 && errno != EINTR) {
        errorCode = errno;
        return SocketStatus::Failed;
    }
    errorCode = 0;
    // An error or hang-up also ends the wait; the send or the pending error
    // then tells what happened.
    return result > 0 ? SocketStatus::Done : SocketStatus::WouldBlock;
}

int GetPendingSocketError(SocketHandle socket)
{
    int error = 0;
    socklen_t size = sizeof error;
    // After a non-blocking connect completes, SO_ERROR holds its result, 0 on success; reading it
    // clears it.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

SocketStatus SendBytes(SocketHandle socket, const void* data, std::size_t size, std::size_t& sent, int& errorCode)
{
    ssize_t result = 0;
    do {
        result = ::send(socket, data, size, MSG_NOSIGNAL);
    } while (result < 0 && errno == EINTR);
    // A send may take fewer bytes than size; the caller resends from data plus sent.
    sent = result > 0 ? static_cast<std::size_t>(result) : 0;
    errorCode = result < 0 ? errno : 0;
    if (result >= 0)
        return SocketStatus::Done;
    return IsWouldBlock(errorCode) ? SocketStatus::WouldBlock : SocketStatus::Failed;
}

SocketStatus ReceiveBytes(SocketHandle socket, void* buffer, std::size_t size, std::size_t& received, int& errorCode)
{
    ssize_t result = 0;
    do {
        result = ::recv(socket, buffer, size, 0);
    } while (result < 0 && errno == EINTR);
    // Done with received 0 and a non-zero size means the peer closed its side.
    received = result > 0 ? static_cast<std::size_t>(result) : 0;
    errorCode = result < 0 ? errno : 0;
    if (result >= 0)
        return SocketStatus::Done;
    return IsWouldBlock(errorCode) ? SocketStatus::WouldBlock : SocketStatus::Failed;
}

SocketHandle CreateListeningSocket(const SocketAddress& address, int backlog, int& errorCode)
{
    const SocketHandle handle = CreateTcpSocket(address, true, errorCode);
    if (handle == InvalidSocket)
        return InvalidSocket;
    const int reuse = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // The socket is closed on a bind or listen failure, errorCode keeping that call's errno.
    if (::bind(handle, AsSockaddr(address), address.m_size) != 0 || ::listen(handle, backlog) != 0) {
        errorCode = errno;
        ::close(handle);
        return InvalidSocket;
    }
    return handle;
}

SocketStatus AcceptConnection(SocketHandle listening, SocketHandle& connection, std::string& peer, int& errorCode)
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    int handle = -1;
    do {
        // Accepted sockets are non-blocking and close on exec from the start, with no separate
        // fcntl.
        handle = ::accept4(listening, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        errorCode = errno;
        // A connection the peer dropped before it was taken is no failure
        // of the listening socket.
        if (IsWouldBlock(errorCode) || errorCode == ECONNABORTED)
            return SocketStatus::WouldBlock;
        return SocketStatus::Failed;
    }
    const int noDelay = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // INET6_ADDRSTRLEN also fits IPv4 text; peer is empty for other families or when conversion
    // fails.
    std::array<char, INET6_ADDRSTRLEN> text {};
    const void* number = nullptr;
    if (address.ss_family == AF_INET)
        number = &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
    else if (address.ss_family == AF_INET6)
        number = &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    peer = number && ::inet_ntop(address.ss_family, number, text.data(), text.size()) ? text.data() : "";
    connection = handle;
    errorCode = 0;
    return SocketStatus::Done;
}

int TestReadiness(SocketReadiness* entries, std::size_t count, int& errorCode)
{
    std::array<pollfd, 64> polled {};
    // At most 64 entries fit the fixed array; more are refused with EINVAL and nothing is polled.
    if (count > polled.size()) {
        errorCode = EINVAL;
        return -1;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const short events = POLLIN | (entries[index].m_wantWrite ? POLLOUT : 0);
        polled[index] = pollfd {entries[index].m_socket, events, 0};
    }
    int result = 0;
    do {
        result = ::poll(polled.data(), count, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        errorCode = errno;
        return -1;
    }
    errorCode = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const short found = polled[index].revents;
        // Hang-up, error and an invalid handle count as readable, so the caller's next receive
        // reports the end or the error.
        entries[index].m_readable = (found & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        entries[index].m_writable = (found & POLLOUT) != 0;
    }
    // The number of entries with any event at all, not only readable ones.
    return result;
}

std::string DescribeSocketError(int errorCode)
{
    return std::strerror(errorCode);
}

std::string DescribeLookupError(int errorCode)
{
    return ::gai_strerror(errorCode);
}

void CloseSocket(SocketHandle socket)
{
    // shutdown ends the connection for the peer before close releases the descriptor.
    if (socket == InvalidSocket)
        return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace navarel::platform
