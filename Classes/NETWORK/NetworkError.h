#pragma once

#include <cstdint>
#include <string>

namespace navarel {

// Why a socket or an HTTP exchange failed. The numbers appear in the messages
// scripts see ("text(kind,code)"), so they never change.
enum class NetworkError : std::int32_t {
    None = 0,
    HostNotResolved = 111,
    SocketNotCreated = 149,
    ConnectFailed = 200,
    WritabilityTestFailed = 268,
    ConnectionAttemptFailed = 289,
    CertificateRejected = 290,
    TlsHandshakeFailed = 291,
    SendFailed = 317,
    ReceiveWhileNotConnected = 358,
    NoDataYet = 412,
    ReceiveFailed = 423,
    ClosedBeforeComplete = 160,
    TooManyRedirects = 172,
    StatusLineNotEnded = 231,
    HeaderBlockTooLarge = 240,
    EmptyHeaderName = 251,
    HeaderLineNotEnded = 265,
    TransferEncodingNotChunked = 319,
    NoBodyFraming = 328,
    InvalidContentLength = 331,
    BodyWriteFailed = 349,
    BodyRestWriteFailed = 364,
    BodyTooLargeForMemory = 375,
    ChunkWriteFailed = 442,
    ChunkRestWriteFailed = 456,
    InvalidChunkSize = 470,
    NothingWritten = 500,
    OutputNotReplaced = 501,
    ErrorStatusNotKept = 502,
};

// A sentence naming what failed, for logs and error dialogs.
std::string DescribeNetworkError(NetworkError kind);

}  // namespace navarel
