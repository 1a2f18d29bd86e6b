#pragma once

#include "PLATFORM/Socket.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace navarel {

// One accepted connection of a CServerSocket. The server calls Receive when
// the socket has data and SendQueued when it can take more; both do one step
// and never wait. The base class echoes what it receives.
class CActor {
public:
    static constexpr std::size_t ReceiveSize = 4095;

    CActor(platform::SocketHandle socket, std::string peerAddress);
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;
    // Closes the connection; queued data is dropped.
    virtual ~CActor();

    const std::string& GetPeerAddress() const { return m_peerAddress; }
    platform::SocketHandle GetSocket() const { return m_socket; }
    bool HasQueuedData() const { return !m_sendQueue.empty(); }
    // The queued data not yet sent, front first.
    std::string GetQueuedData() const;
    // An actor that is done is closed by the server before its next pass.
    virtual bool IsFinished() const { return false; }

    // One receive; true when the connection closed or must close.
    [[nodiscard]] bool Receive();
    // Sends as much of the queue as the socket takes now; true when the
    // connection failed and must close.
    [[nodiscard]] bool SendQueued();
    // Queues bytes; later polls send them.
    void Send(std::string bytes);

    // Handles received bytes; true closes the connection. bytes[length] is
    // a zero byte.
    virtual bool OnReceive(const char* bytes, std::size_t length);

private:
    void Close();

    std::string m_peerAddress;
    platform::SocketHandle m_socket = platform::InvalidSocket;
    std::array<char, ReceiveSize + 1> m_receiveBuffer {};
    std::size_t m_sentOfFront = 0;
    std::deque<std::string> m_sendQueue;
};

// Makes the actor that serves each connection a server accepts.
class CActorFactory {
public:
    virtual ~CActorFactory() = default;
    virtual std::unique_ptr<CActor> Create(platform::SocketHandle socket, std::string peerAddress) = 0;
};

}  // namespace navarel
