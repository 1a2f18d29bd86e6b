#pragma once

#include "NETWORK/CActor.h"
#include "PLATFORM/Socket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace navarel {

// A TCP server driven by polling: each Poll accepts at most one connection
// and lets every ready connection receive and send once, without waiting.
// The listening socket is made by the first Poll and made again by a later
// one after an error closed everything, so a port in use is simply tried
// again. Connections are served by actors the factory makes.
class CServerSocket {
public:
    // Most sockets, the listening one included, watched in one pass.
    static constexpr std::size_t WatchLimit = 64;
    static constexpr int Backlog = 128;

    // listenAddress is a dotted IPv4 address; one that is not never listens.
    CServerSocket(CActorFactory& factory, std::string listenAddress, std::uint16_t port);
    CServerSocket(const CServerSocket&) = delete;
    CServerSocket& operator=(const CServerSocket&) = delete;
    ~CServerSocket();

    std::uint16_t GetPort() const { return m_port; }
    bool IsListening() const { return m_listening != platform::InvalidSocket; }
    std::size_t GetConnectionCount() const { return m_actors.size(); }

    void Poll();

private:
    [[nodiscard]] bool Listen();
    void AcceptOne();
    void CloseEverything();

    CActorFactory& m_factory;
    std::string m_listenAddress;
    std::uint16_t m_port = 0;
    platform::SocketHandle m_listening = platform::InvalidSocket;
    std::map<platform::SocketHandle, std::unique_ptr<CActor>> m_actors;
    // Where the next pass starts when more connections exist than one pass
    // watches, so that every connection gets its turn.
    platform::SocketHandle m_nextFirst = platform::InvalidSocket;
};

}  // namespace navarel
