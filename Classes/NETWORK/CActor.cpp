/*
 * Serves one accepted socket without ever waiting. Receive reads one chunk into a fixed buffer,
 * adds a zero byte after it and passes it to OnReceive. Send only queues strings, and SendQueued
 * drains the queue front first, while m_sentOfFront remembers how much of the front string is
 * already out. Every failure or close ends in Close, which leaves the handle invalid.
 */
#include "NETWORK/CActor.h"

namespace navarel {

CActor::CActor(platform::SocketHandle socket, std::string peerAddress)
    : m_peerAddress(std::move(peerAddress)), m_socket(socket)
{
}

CActor::~CActor()
{
    Close();
}

std::string CActor::GetQueuedData() const
{
    std::string data;
    for (const std::string& buffer : m_sendQueue)
        data += buffer;
    // The bytes already sent from the front are skipped. For example, a queue of "abc" and "de"
    // with m_sentOfFront 2 gives "cde".
    return data.substr(m_sentOfFront);
}

void CActor::Close()
{
    platform::CloseSocket(m_socket);
    m_socket = platform::InvalidSocket;
}

bool CActor::Receive()
{
    std::size_t received = 0;
    int errorCode = 0;
    switch (platform::ReceiveBytes(m_socket, m_receiveBuffer.data(), ReceiveSize, received, errorCode)) {
    case platform::SocketStatus::WouldBlock: return false;
    case platform::SocketStatus::Failed: Close(); return true;
    case platform::SocketStatus::Done: break;
    }
    // A completed receive of zero bytes means the peer closed the connection.
    if (received == 0) {
        Close();
        return true;
    }
    // The buffer holds ReceiveSize + 1 bytes, so even a full 4095-byte read leaves room for the
    // zero byte that OnReceive promises.
    m_receiveBuffer[received] = 0;
    if (OnReceive(m_receiveBuffer.data(), received)) {
        Close();
        return true;
    }
    return false;
}

bool CActor::SendQueued()
{
    while (!m_sendQueue.empty()) {
        const std::string& front = m_sendQueue.front();
        std::size_t sent = 0;
        int errorCode = 0;
        const platform::SocketStatus status =
            platform::SendBytes(m_socket, front.data() + m_sentOfFront, front.size() - m_sentOfFront, sent, errorCode);
        if (status == platform::SocketStatus::WouldBlock)
            return false;
        if (status == platform::SocketStatus::Failed) {
            Close();
            return true;
        }
        m_sentOfFront += sent;
        // After a partial send the offset is kept and the next poll resumes from it.
        if (m_sentOfFront < front.size())
            return false;
        m_sentOfFront = 0;
        m_sendQueue.pop_front();
    }
    return false;
}

void CActor::Send(std::string bytes)
{
    // Empty strings are never queued, so HasQueuedData is true only while some bytes are still
    // waiting to go out.
    if (!bytes.empty())
        m_sendQueue.push_back(std::move(bytes));
}

bool CActor::OnReceive(const char* bytes, std::size_t length)
{
    // The base actor echoes each chunk back to the peer.
    Send(std::string(bytes, length));
    return false;
}

}  // namespace navarel
