#pragma once

#include "NETWORK/CHostLookup.h"
#include "NETWORK/CTlsChannel.h"
#include "NETWORK/NetworkError.h"
#include "NETWORK/SocketSettings.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navarel {

// A TCP client connection, plain or over TLS, with a queue of data to send,
// driven by polling: Flush and Receive do what can be done now and return.
// Operations that can fail return true on failure and leave the reason in
// the error kind, code and text; socket failures close the connection.
class CClientSocket {
public:
    enum class Security { Plain, Tls };
    enum class ConnectionState { NotConnected = 0, Connecting = 1, Connected = 2 };
    enum class ReceiveResult { Data, NoDataYet, Closed };

    static constexpr std::uint32_t InitialReceiveSize = 4095;
    static constexpr std::uint32_t MaxReceiveSize = 1u << 20;

    // A port outside 1 to 65535 fails like a host that cannot be found.
    CClientSocket(std::string host, int port, Security security = Security::Plain, SocketSettings settings = {});
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;
    virtual ~CClientSocket();

    const std::string& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    Security GetSecurity() const { return m_security; }
    ConnectionState GetState() const { return m_state; }
    NetworkError GetErrorKind() const { return m_errorKind; }
    std::int32_t GetErrorCode() const { return m_errorCode; }
    // What failed, with the system's or the TLS library's detail.
    std::string GetErrorText() const;
    // True when the last failure came before the request could reach a
    // server: the host was not found or the connection could not be started.
    bool FailedBeforeConnecting() const;
    std::size_t GetPendingBytes() const;
    // Bytes received over the connection's life; with GetPendingBytes it
    // shows whether an exchange is still moving.
    std::uint64_t GetReceivedBytes() const { return m_receivedBytes; }

    // Applies to the connection now and to any made later.
    void SetNonBlocking(bool nonBlocking);
    // Queues the bytes and runs Flush.
    [[nodiscard]] bool Send(std::string bytes);
    // Looks the host up, connects, runs the TLS handshake and sends queued
    // data, each as far as it goes now. In non-blocking mode it never waits:
    // success with data still queued means "call again later".
    [[nodiscard]] bool Flush();
    // One read into bytes. NoDataYet is no failure (error kind 412); Closed
    // means the peer ended the connection, which is then closed here too.
    [[nodiscard]] bool Receive(std::vector<std::uint8_t>& bytes, ReceiveResult& result);
    void Close();

protected:
    // Points the socket at another server; the connection is closed first.
    void Retarget(std::string host, int port, Security security);
    // Records a failure and closes the connection; returns true.
    bool Fail(NetworkError kind, std::int32_t code, std::string detail = {});
    void SetError(NetworkError kind, std::int32_t code);

private:
    enum class Step { Done, Wait, Failed };

    Step ResolveAddress();
    Step StartConnection();
    Step FinishConnecting();
    Step SendFront();
    // Non-blocking: Done means "return now, call again". Blocking: sleeps
    // a millisecond and asks to retry.
    bool WaitOrRetry();

    std::string m_host;
    int m_port = 0;
    Security m_security = Security::Plain;
    SocketSettings m_settings;
    bool m_nonBlocking = false;

    std::optional<platform::SocketAddress> m_address;
    std::unique_ptr<CHostLookup> m_lookup;
    platform::SocketHandle m_handle = platform::InvalidSocket;
    ConnectionState m_state = ConnectionState::NotConnected;
    std::unique_ptr<CTlsChannel> m_tls;

    std::deque<std::string> m_sendQueue;
    std::size_t m_sentOfFront = 0;
    std::uint32_t m_receiveSize = InitialReceiveSize;
    std::uint64_t m_receivedBytes = 0;

    NetworkError m_errorKind = NetworkError::None;
    std::int32_t m_errorCode = 0;
    std::string m_errorDetail;
};

}  // namespace navarel
