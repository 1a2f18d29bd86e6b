/*
 * Runs a polled TCP server. Each Poll makes the listener if there is none and drops finished
 * actors. It then tests the listener and up to WatchLimit - 1 connections in one readiness check,
 * accepts at most one connection, and lets ready actors receive and then send. A listener failure
 * closes everything, and the next Poll listens again.
 */
#include "NETWORK/CServerSocket.h"

#include <array>
#include <vector>

namespace navarel {

CServerSocket::CServerSocket(CActorFactory& factory, std::string listenAddress, std::uint16_t port)
    : m_factory(factory), m_listenAddress(std::move(listenAddress)), m_port(port)
{
    platform::PrepareSockets();
}

CServerSocket::~CServerSocket()
{
    CloseEverything();
}

// True on failure, as Poll expects: an address that does not parse, or a socket that cannot be
// made, which also drops every connection.
bool CServerSocket::Listen()
{
    const auto address = platform::ParseIpv4Address(m_listenAddress, m_port);
    if (!address)
        return true;
    int errorCode = 0;
    m_listening = platform::CreateListeningSocket(*address, Backlog, errorCode);
    if (m_listening != platform::InvalidSocket)
        return false;
    CloseEverything();
    return true;
}

void CServerSocket::CloseEverything()
{
    platform::CloseSocket(m_listening);
    m_listening = platform::InvalidSocket;
    m_actors.clear();
}

void CServerSocket::AcceptOne()
{
    platform::SocketHandle connection = platform::InvalidSocket;
    std::string peer;
    int errorCode = 0;
    switch (platform::AcceptConnection(m_listening, connection, peer, errorCode)) {
    // Nothing was waiting; a failure closes the listener and all connections.
    case platform::SocketStatus::WouldBlock: return;
    case platform::SocketStatus::Failed: CloseEverything(); return;
    case platform::SocketStatus::Done: break;
    }
    std::unique_ptr<CActor> actor = m_factory.Create(connection, std::move(peer));
    // A connection the factory declines is closed at once.
    if (actor)
        m_actors[connection] = std::move(actor);
    else
        platform::CloseSocket(connection);
}

void CServerSocket::Poll()
{
    if (m_listening == platform::InvalidSocket && Listen())
        return;

    std::erase_if(m_actors, [](const auto& entry) { return entry.second->IsFinished(); });

    // The listening socket comes first; connections follow in ascending
    // order from where the last crowded pass stopped.
    std::array<platform::SocketReadiness, WatchLimit> watched {};
    std::size_t count = 0;
    watched[count++].m_socket = m_listening;
    // With 70 connections a pass watches 63, since the listener takes a slot; the next pass starts
    // at the 64th key and wraps to the front. Below WatchLimit, everything fits and the pass
    // starts at the front.
    auto start = m_actors.lower_bound(m_nextFirst);
    if (m_actors.size() < WatchLimit)
        start = m_actors.begin();
    auto entry = start;
    // Counting taken keeps a wrapped pass from watching a connection twice.
    for (std::size_t taken = 0; taken < m_actors.size() && count < WatchLimit; ++taken) {
        if (entry == m_actors.end())
            entry = m_actors.begin();
        watched[count++] = platform::SocketReadiness {entry->first, entry->second->HasQueuedData()};
        ++entry;
    }
    m_nextFirst = entry == m_actors.end() ? platform::InvalidSocket : entry->first;

    int errorCode = 0;
    const int ready = platform::TestReadiness(watched.data(), count, errorCode);
    if (ready < 0) {
        CloseEverything();
        return;
    }
    if (ready == 0)
        return;

    if (watched[0].m_readable) {
        AcceptOne();
        // An accept failure cleared the map, so the watched entries are stale.
        if (m_listening == platform::InvalidSocket)
            return;
    }

    std::vector<platform::SocketHandle> closing;
    for (std::size_t index = 1; index < count; ++index) {
        if (!watched[index].m_readable)
            continue;
        // Closing waits until after the loop. Accepting only adds entries, so at() finds every
        // watched socket.
        if (m_actors.at(watched[index].m_socket)->Receive())
            closing.push_back(watched[index].m_socket);
    }
    for (const platform::SocketHandle socket : closing)
        m_actors.erase(socket);
    closing.clear();

    for (std::size_t index = 1; index < count; ++index) {
        if (!watched[index].m_writable)
            continue;
        // find, not at: the receive pass may already have removed this connection.
        const auto actor = m_actors.find(watched[index].m_socket);
        if (actor != m_actors.end() && actor->second->SendQueued())
            closing.push_back(watched[index].m_socket);
    }
    for (const platform::SocketHandle socket : closing)
        m_actors.erase(socket);
}

}  // namespace navarel
