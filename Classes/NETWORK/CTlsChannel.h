#pragma once

#include "NETWORK/NetworkError.h"
#include "PLATFORM/Socket.h"

#include <cstddef>
#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace navarel {

// TLS over a connected non-blocking socket: the server's certificate must
// chain to a trusted authority (the system's store, plus an optional extra
// file) and name the host that was asked for.
class CTlsChannel {
public:
    enum class Result { Done, WouldBlock, Closed, Failed };

    // Null on failure, with the reason in error.
    static std::unique_ptr<CTlsChannel> Create(
        platform::SocketHandle socket, const std::string& host, const std::string& trustedCaFile, std::string& error);
    CTlsChannel(const CTlsChannel&) = delete;
    CTlsChannel& operator=(const CTlsChannel&) = delete;
    ~CTlsChannel();

    bool IsHandshakeDone() const { return m_handshakeDone; }
    // After a Failed result: the kind, code and text of the failure.
    NetworkError GetFailureKind() const { return m_failureKind; }
    int GetFailureCode() const { return m_failureCode; }
    const std::string& GetFailureText() const { return m_failureText; }

    Result Handshake();
    Result Write(const void* data, std::size_t size, std::size_t& written);
    Result Read(void* buffer, std::size_t size, std::size_t& received);

private:
    CTlsChannel(SSL_CTX* context, SSL* session) : m_context(context), m_session(session) { }
    Result Failure(NetworkError kind, int sslResult);

    SSL_CTX* m_context = nullptr;
    SSL* m_session = nullptr;
    bool m_handshakeDone = false;
    NetworkError m_failureKind = NetworkError::None;
    int m_failureCode = 0;
    std::string m_failureText;
};

}  // namespace navarel
