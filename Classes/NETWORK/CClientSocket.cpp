/*
 * Runs a client connection as a step machine. On each pass, Flush picks the next step from the
 * current state: resolve the address and create the socket, start the connect, finish connecting
 * and the TLS handshake, or send the front of the queue. A step gives Done, which loops again,
 * Wait, which returns in non-blocking mode and otherwise sleeps 1 ms, or Failed, which comes after
 * Fail has recorded the error and closed the socket. Receive reads through the TLS channel or the
 * raw socket and grows its buffer as reads fill it. The error kind, code and detail are kept for
 * GetErrorText.
 */
#include "NETWORK/CClientSocket.h"

#include "PLATFORM/Clock.h"

namespace navarel {

CClientSocket::CClientSocket(std::string host, int port, Security security, SocketSettings settings)
    : m_host(std::move(host)), m_port(port), m_security(security), m_settings(std::move(settings))
{
    platform::PrepareSockets();
}

CClientSocket::~CClientSocket()
{
    Close();
}

std::string CClientSocket::GetErrorText() const
{
    // Example: ConnectFailed with code 5, detail "x", host h and port 80 gives the kind's text
    // followed by " (code 5): x [h:80]".
    std::string text = DescribeNetworkError(m_errorKind);
    if (m_errorCode != 0)
        text += " (code " + std::to_string(m_errorCode) + ")";
    if (!m_errorDetail.empty())
        text += ": " + m_errorDetail;
    // Host and port are appended only for the kinds that come from reaching the peer or checking
    // its certificate.
    if (m_errorKind == NetworkError::HostNotResolved || m_errorKind == NetworkError::ConnectFailed ||
        m_errorKind == NetworkError::ConnectionAttemptFailed || m_errorKind == NetworkError::CertificateRejected)
        text += " [" + m_host + ":" + std::to_string(m_port) + "]";
    return text;
}

bool CClientSocket::FailedBeforeConnecting() const
{
    // ResolveAddress and StartConnection set these kinds. SetNonBlocking also reports its failure
    // as SocketNotCreated.
    return m_errorKind == NetworkError::HostNotResolved || m_errorKind == NetworkError::SocketNotCreated ||
        m_errorKind == NetworkError::ConnectFailed;
}

std::size_t CClientSocket::GetPendingBytes() const
{
    std::size_t total = 0;
    for (const auto& buffer : m_sendQueue)
        total += buffer.size();
    // The bytes of the front string that were already sent are no longer pending.
    return total - m_sentOfFront;
}

void CClientSocket::SetNonBlocking(bool nonBlocking)
{
    m_nonBlocking = nonBlocking;
    // A true result from SetSocketNonBlocking is treated as failure. With no socket yet, only the
    // flag is stored, and ResolveAddress applies it when it creates the socket.
    if (m_handle != platform::InvalidSocket && platform::SetSocketNonBlocking(m_handle, nonBlocking))
        static_cast<void>(Fail(NetworkError::SocketNotCreated, 0, "blocking mode not changed"));
}

bool CClientSocket::Send(std::string bytes)
{
    // The result is true only on failure. False also covers a non-blocking wait that leaves data
    // queued.
    m_sendQueue.push_back(std::move(bytes));
    return Flush();
}

bool CClientSocket::Flush()
{
    for (;;) {
        Step step = Step::Done;
        // Resolving and connecting come before the empty-queue check, so Flush on an empty queue
        // still creates the socket and starts the connect. It stops once the socket is connecting
        // or connected with nothing to send.
        if (m_handle == platform::InvalidSocket)
            step = ResolveAddress();
        else if (m_state == ConnectionState::NotConnected)
            step = StartConnection();
        else if (m_sendQueue.empty())
            return false;
        else if (m_state == ConnectionState::Connecting || (m_tls && !m_tls->IsHandshakeDone()) ||
            (m_security == Security::Tls && !m_tls))
            step = FinishConnecting();
        else
            step = SendFront();
        if (step == Step::Failed)
            return true;
        // In blocking mode Wait sleeps and loops, so Flush returns only when the queue is empty or
        // a step fails.
        if (step == Step::Wait && WaitOrRetry())
            return false;
    }
}

bool CClientSocket::WaitOrRetry()
{
    if (m_nonBlocking)
        return true;
    platform::SleepMilliseconds(1);
    return false;
}

CClientSocket::Step CClientSocket::ResolveAddress()
{
    if (!m_address) {
        // The port is range-checked before it is narrowed to 16 bits.
        if (m_host.empty() || m_port < 1 || m_port > 65535) {
            Fail(NetworkError::HostNotResolved, 0, m_host.empty() ? "no host name" : "no valid port");
            return Step::Failed;
        }
        const auto port = static_cast<std::uint16_t>(m_port);
        // A numeric IPv4 address needs no lookup. Otherwise the same lookup object is polled on
        // every call until it finishes.
        m_address = platform::ParseIpv4Address(m_host, port);
        if (!m_address) {
            if (!m_lookup)
                m_lookup = std::make_unique<CHostLookup>(m_settings.m_resolver, m_host, port);
            platform::SocketAddress address;
            int code = 0;
            switch (m_lookup->GetStatus(address, code)) {
            case CHostLookup::Status::Pending: return Step::Wait;
            case CHostLookup::Status::Failed:
                m_lookup.reset();
                Fail(NetworkError::HostNotResolved, code, platform::DescribeLookupError(code));
                return Step::Failed;
            case CHostLookup::Status::Resolved:
                m_lookup.reset();
                m_address = address;
                break;
            }
        }
    }
    int code = 0;
    // The resolved address stays in m_address, so after a Close the next Flush creates a new
    // socket without another lookup.
    m_handle = platform::CreateTcpSocket(*m_address, m_nonBlocking, code);
    if (m_handle == platform::InvalidSocket) {
        Fail(NetworkError::SocketNotCreated, code, platform::DescribeSocketError(code));
        return Step::Failed;
    }
    return Step::Done;
}

CClientSocket::Step CClientSocket::StartConnection()
{
    int code = 0;
    const auto status = platform::Connect(m_handle, *m_address, code);
    if (status == platform::SocketStatus::Failed) {
        Fail(NetworkError::ConnectFailed, code, platform::DescribeSocketError(code));
        return Step::Failed;
    }
    m_state = ConnectionState::Connecting;
    // A blocking connect that still reports WouldBlock counts as Done. The state becomes
    // Connecting in every case, and FinishConnecting confirms the connection through writability
    // and the pending socket error.
    return status == platform::SocketStatus::WouldBlock && m_nonBlocking ? Step::Wait : Step::Done;
}

CClientSocket::Step CClientSocket::FinishConnecting()
{
    if (m_state == ConnectionState::Connecting) {
        int code = 0;
        const auto writable = platform::TestWritable(m_handle, code);
        if (writable == platform::SocketStatus::Failed) {
            Fail(NetworkError::WritabilityTestFailed, code, platform::DescribeSocketError(code));
            return Step::Failed;
        }
        // The pending error is checked before WouldBlock, so a refused attempt fails instead of
        // waiting.
        if (const int pending = platform::GetPendingSocketError(m_handle); pending != 0) {
            Fail(NetworkError::ConnectionAttemptFailed, pending, platform::DescribeSocketError(pending));
            return Step::Failed;
        }
        if (writable == platform::SocketStatus::WouldBlock)
            return Step::Wait;
        m_state = ConnectionState::Connected;
    }
    // For TLS the channel is created once and Handshake is called again on each pass until it
    // reports Done.
    if (m_security == Security::Plain)
        return Step::Done;
    if (!m_tls) {
        std::string error;
        m_tls = CTlsChannel::Create(m_handle, m_host, m_settings.m_trustedCaFile, error);
        if (!m_tls) {
            Fail(NetworkError::TlsHandshakeFailed, 0, error);
            return Step::Failed;
        }
    }
    switch (m_tls->Handshake()) {
    case CTlsChannel::Result::Done: return Step::Done;
    case CTlsChannel::Result::WouldBlock: return Step::Wait;
    case CTlsChannel::Result::Closed:
    case CTlsChannel::Result::Failed: break;
    }
    // A peer close during the handshake fails like any other handshake failure, with the channel's
    // own kind.
    Fail(m_tls->GetFailureKind(), m_tls->GetFailureCode(), m_tls->GetFailureText());
    return Step::Failed;
}

CClientSocket::Step CClientSocket::SendFront()
{
    const std::string& front = m_sendQueue.front();
    // An empty front string, which Send does queue, skips the write and is popped at once.
    if (m_sentOfFront < front.size()) {
        int code = 0;
        const auto writable = platform::TestWritable(m_handle, code);
        if (writable == platform::SocketStatus::Failed) {
            Fail(NetworkError::WritabilityTestFailed, code, platform::DescribeSocketError(code));
            return Step::Failed;
        }
        if (writable == platform::SocketStatus::WouldBlock)
            return Step::Wait;
        const char* rest = front.data() + m_sentOfFront;
        const std::size_t restSize = front.size() - m_sentOfFront;
        std::size_t sent = 0;
        if (m_tls) {
            switch (m_tls->Write(rest, restSize, sent)) {
            case CTlsChannel::Result::Done: break;
            case CTlsChannel::Result::WouldBlock: return Step::Wait;
            case CTlsChannel::Result::Closed:
            case CTlsChannel::Result::Failed:
                Fail(NetworkError::SendFailed, m_tls->GetFailureCode(), m_tls->GetFailureText());
                return Step::Failed;
            }
        } else {
            switch (platform::SendBytes(m_handle, rest, restSize, sent, code)) {
            case platform::SocketStatus::Done: break;
            case platform::SocketStatus::WouldBlock: return Step::Wait;
            case platform::SocketStatus::Failed:
                Fail(NetworkError::SendFailed, code, platform::DescribeSocketError(code));
                return Step::Failed;
            }
        }
        // After a partial write the front string stays queued, and the next pass sends the rest.
        m_sentOfFront += sent;
    }
    if (m_sentOfFront == front.size()) {
        m_sendQueue.pop_front();
        m_sentOfFront = 0;
    }
    return Step::Done;
}

bool CClientSocket::Receive(std::vector<std::uint8_t>& bytes, ReceiveResult& result)
{
    bytes.clear();
    result = ReceiveResult::NoDataYet;
    // Fail also closes the socket, so receiving while not connected leaves it closed as well.
    if (m_state != ConnectionState::Connected)
        return Fail(NetworkError::ReceiveWhileNotConnected, 0);
    for (;;) {
        // A TLS handshake may still be pending after the TCP connect, so it is completed before
        // anything is read.
        if (m_security == Security::Tls && (!m_tls || !m_tls->IsHandshakeDone())) {
            const Step step = FinishConnecting();
            if (step == Step::Failed)
                return true;
            if (step == Step::Wait) {
                if (WaitOrRetry()) {
                    SetError(NetworkError::NoDataYet, 0);
                    return false;
                }
                continue;
            }
        }
        bytes.resize(m_receiveSize);
        std::size_t received = 0;
        int code = 0;
        std::string detail;
        auto outcome = CTlsChannel::Result::Done;
        if (m_tls) {
            outcome = m_tls->Read(bytes.data(), bytes.size(), received);
            code = m_tls->GetFailureCode();
            detail = m_tls->GetFailureText();
        } else {
            switch (platform::ReceiveBytes(m_handle, bytes.data(), bytes.size(), received, code)) {
            case platform::SocketStatus::Done: outcome = CTlsChannel::Result::Done; break;
            case platform::SocketStatus::WouldBlock: outcome = CTlsChannel::Result::WouldBlock; break;
            case platform::SocketStatus::Failed:
                outcome = CTlsChannel::Result::Failed;
                detail = platform::DescribeSocketError(code);
                break;
            }
        }
        // A completed read of zero bytes means the peer closed the connection.
        if (outcome == CTlsChannel::Result::Done && received == 0)
            outcome = CTlsChannel::Result::Closed;
        switch (outcome) {
        case CTlsChannel::Result::Done:
            bytes.resize(received);
            m_receivedBytes += received;
            // A read that fills the buffer doubles its size for the next call, capped at
            // MaxReceiveSize. For example, 4096 becomes 8192.
            if (received == m_receiveSize && m_receiveSize < MaxReceiveSize)
                m_receiveSize = std::min(m_receiveSize * 2, MaxReceiveSize);
            result = ReceiveResult::Data;
            return false;
        case CTlsChannel::Result::Closed:
            bytes.clear();
            // An orderly close is not an error: false is returned, the result is Closed and the
            // error fields are left untouched.
            Close();
            result = ReceiveResult::Closed;
            return false;
        case CTlsChannel::Result::WouldBlock:
            bytes.clear();
            // In non-blocking mode the error kind NoDataYet is set and false is returned. In
            // blocking mode it sleeps and reads again.
            if (WaitOrRetry()) {
                SetError(NetworkError::NoDataYet, 0);
                return false;
            }
            continue;
        case CTlsChannel::Result::Failed: bytes.clear(); return Fail(NetworkError::ReceiveFailed, code, detail);
        }
    }
}

void CClientSocket::Close()
{
    // The TLS channel is dropped before its socket is closed.
    m_tls.reset();
    platform::CloseSocket(m_handle);
    m_handle = platform::InvalidSocket;
    m_state = ConnectionState::NotConnected;
}

void CClientSocket::Retarget(std::string host, int port, Security security)
{
    // Queued data and the cached address and lookup are discarded. The settings, the blocking mode
    // and the last error stay.
    Close();
    m_host = std::move(host);
    m_port = port;
    m_security = security;
    m_address.reset();
    m_lookup.reset();
    m_sendQueue.clear();
    m_sentOfFront = 0;
}

// Fail always returns true, so callers can return its result directly as their failure result.
bool CClientSocket::Fail(NetworkError kind, std::int32_t code, std::string detail)
{
    m_errorKind = kind;
    m_errorCode = code;
    m_errorDetail = std::move(detail);
    Close();
    return true;
}

// Unlike Fail, SetError leaves the connection open. It is used for the non-failure NoDataYet.
void CClientSocket::SetError(NetworkError kind, std::int32_t code)
{
    m_errorKind = kind;
    m_errorCode = code;
    m_errorDetail.clear();
}

}  // namespace navarel
