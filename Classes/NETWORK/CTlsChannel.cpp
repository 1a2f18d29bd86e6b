/*
 * Wraps an OpenSSL client session around a connected socket. Create gives each channel its own
 * context, requiring TLS 1.2 or later and a verified certificate for the requested host.
 * Handshake, Write and Read turn OpenSSL's results, through Failure, into Done, WouldBlock, Closed
 * or Failed, keeping the kind, code and text of a failure.
 */
#include "NETWORK/CTlsChannel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace navarel {

namespace {

// Reads the newest queued OpenSSL error without removing it.
std::string LastOpenSslError()
{
    const unsigned long error = ERR_peek_last_error();
    if (error == 0)
        return "no further detail";
    char text[256] = {};
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

bool IsIpAddress(const std::string& host)
{
    // Parses the text as an IPv4 or IPv6 address; only whether that succeeded is kept.
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
    ASN1_OCTET_STRING_free(address);
    return address != nullptr;
}

}  // namespace

std::unique_ptr<CTlsChannel> CTlsChannel::Create(
    platform::SocketHandle socket, const std::string& host, const std::string& trustedCaFile, std::string& error)
{
    // Cleared first so the errors reported below come from this call.
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        error = "TLS context not created: " + LastOpenSslError();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // With no callback, a certificate that fails verification fails the handshake.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A peer that closes without close_notify then reads as a clean end, which Failure reports as
    // Closed.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    if (SSL_CTX_set_default_verify_paths(context) != 1) {
        error = "system certificate store not loaded: " + LastOpenSslError();
        SSL_CTX_free(context);
        return nullptr;
    }
    if (!trustedCaFile.empty() && SSL_CTX_load_verify_locations(context, trustedCaFile.c_str(), nullptr) != 1) {
        error = "trusted certificate file \"" + trustedCaFile + "\" not loaded: " + LastOpenSslError();
        SSL_CTX_free(context);
        return nullptr;
    }
    SSL* session = SSL_new(context);
    // The channel owns context and session from here, so each early return below frees both;
    // SSL_free of a null session does nothing.
    std::unique_ptr<CTlsChannel> channel(new CTlsChannel(context, session));
    if (!session || SSL_set_fd(session, socket) != 1) {
        error = "TLS session not created: " + LastOpenSslError();
        return nullptr;
    }
    // An address is checked against the certificate's IP entries, a name
    // against its DNS names; only names go into the server name indication.
    X509_VERIFY_PARAM* checks = SSL_get0_param(session);
    const bool hostSet = IsIpAddress(host)
        ? X509_VERIFY_PARAM_set1_ip_asc(checks, host.c_str()) == 1
        : SSL_set1_host(session, host.c_str()) == 1 && SSL_set_tlsext_host_name(session, host.c_str()) == 1;
    // An empty host is refused even when the setters accept it.
    if (host.empty() || !hostSet) {
        error = "TLS host name \"" + host + "\" not usable: " + LastOpenSslError();
        return nullptr;
    }
    SSL_set_connect_state(session);
    return channel;
}

CTlsChannel::~CTlsChannel()
{
    SSL_free(m_session);
    SSL_CTX_free(m_context);
}

CTlsChannel::Result CTlsChannel::Failure(NetworkError kind, int sslResult)
{
    const int error = SSL_get_error(m_session, sslResult);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return Result::WouldBlock;
    if (error == SSL_ERROR_ZERO_RETURN)
        return Result::Closed;
    // An error with an empty queue and errno 0 is a bare end of stream, treated as a close.
    if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == 0)
        return Result::Closed;
    const long verification = SSL_get_verify_result(m_session);
    // Before the handshake completes, a failed certificate check explains the failure better than
    // the generic error. So it wins, and its verification code is kept.
    if (!m_handshakeDone && verification != X509_V_OK) {
        m_failureKind = NetworkError::CertificateRejected;
        m_failureCode = static_cast<int>(verification);
        m_failureText = std::string("server certificate rejected: ") + X509_verify_cert_error_string(verification);
    } else {
        m_failureKind = kind;
        m_failureCode = error == SSL_ERROR_SYSCALL ? errno : ERR_GET_REASON(ERR_peek_last_error());
        m_failureText = LastOpenSslError();
    }
    // Emptied so the next call's errors start fresh.
    ERR_clear_error();
    return Result::Failed;
}

CTlsChannel::Result CTlsChannel::Handshake()
{
    if (m_handshakeDone)
        return Result::Done;
    ERR_clear_error();
    errno = 0;
    const int result = SSL_do_handshake(m_session);
    if (result == 1) {
        m_handshakeDone = true;
        return Result::Done;
    }
    const Result failure = Failure(NetworkError::TlsHandshakeFailed, result);
    // WouldBlock and Failed pass through; only a close is rewritten.
    if (failure != Result::Closed)
        return failure;
    // A server that hangs up in the middle of the handshake refused us.
    m_failureKind = NetworkError::TlsHandshakeFailed;
    m_failureCode = 0;
    m_failureText = "the server closed the connection during the TLS handshake";
    return Result::Failed;
}

CTlsChannel::Result CTlsChannel::Write(const void* data, std::size_t size, std::size_t& written)
{
    written = 0;
    ERR_clear_error();
    errno = 0;
    // SSL_write takes an int, so a 3 GiB buffer is offered at most INT_MAX bytes; the caller
    // continues from written.
    const int result = SSL_write(m_session, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    if (result > 0) {
        written = static_cast<std::size_t>(result);
        return Result::Done;
    }
    return Failure(NetworkError::SendFailed, result);
}

CTlsChannel::Result CTlsChannel::Read(void* buffer, std::size_t size, std::size_t& received)
{
    // One call returns one record at most; reading on until the buffer is
    // full or nothing more has arrived keeps large bodies from trickling in
    // one record per poll. A close or failure after some data shows again
    // on the next read.
    received = 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (received < size) {
        ERR_clear_error();
        errno = 0;
        const int result =
            SSL_read(m_session, bytes + received, static_cast<int>(std::min<std::size_t>(size - received, INT_MAX)));
        if (result > 0) {
            received += static_cast<std::size_t>(result);
            continue;
        }
        // Records of 5000 and 3000 bytes followed by WANT_READ give Done with received = 8000, and
        // the last call's errors are cleared.
        if (received > 0) {
            ERR_clear_error();
            return Result::Done;
        }
        return Failure(NetworkError::ReceiveFailed, result);
    }
    return Result::Done;
}

}  // namespace navarel
