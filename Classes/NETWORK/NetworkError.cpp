/*
 * Turns each NetworkError into the sentence that logs and dialogs show. The switch names every
 * enumerator, and two pairs of write-failure kinds share a sentence.
 */
#include "NETWORK/NetworkError.h"

namespace navarel {

std::string DescribeNetworkError(NetworkError kind)
{
    // Each case returns, so only a value outside the enumerators reaches the fallback below.
    switch (kind) {
    case NetworkError::None: return "no error";
    case NetworkError::HostNotResolved: return "host name not resolved";
    case NetworkError::SocketNotCreated: return "socket not created";
    case NetworkError::ConnectFailed: return "connect failed";
    case NetworkError::WritabilityTestFailed: return "writability test failed";
    case NetworkError::ConnectionAttemptFailed: return "connection attempt failed";
    case NetworkError::CertificateRejected: return "server certificate rejected";
    case NetworkError::TlsHandshakeFailed: return "TLS handshake failed";
    case NetworkError::SendFailed: return "send failed";
    case NetworkError::ReceiveWhileNotConnected: return "receive while not connected";
    case NetworkError::NoDataYet: return "no data yet";
    case NetworkError::ReceiveFailed: return "receive failed";
    // The enum's numbers are not in ascending order here; the switch goes by name, so the order of
    // cases does not matter.
    case NetworkError::ClosedBeforeComplete: return "connection closed before the response was complete";
    case NetworkError::TooManyRedirects: return "too many redirects";
    case NetworkError::StatusLineNotEnded: return "status line not ended by CR LF";
    case NetworkError::HeaderBlockTooLarge: return "response header block too large";
    case NetworkError::EmptyHeaderName: return "empty header name";
    case NetworkError::HeaderLineNotEnded: return "header line not ended by CR LF";
    case NetworkError::TransferEncodingNotChunked: return "transfer-encoding other than chunked";
    case NetworkError::NoBodyFraming: return "neither content-length nor transfer-encoding";
    case NetworkError::InvalidContentLength: return "content-length not a decimal number in range";
    // The two body write kinds share a sentence, as do the two chunk kinds below; their numbers
    // still tell them apart in messages.
    case NetworkError::BodyWriteFailed:
    case NetworkError::BodyRestWriteFailed: return "writing a body piece failed";
    case NetworkError::BodyTooLargeForMemory: return "response body too large to keep in memory";
    case NetworkError::ChunkWriteFailed:
    case NetworkError::ChunkRestWriteFailed: return "writing a chunk piece failed";
    case NetworkError::InvalidChunkSize: return "chunk size line not a hexadecimal number in range";
    case NetworkError::NothingWritten: return "file output requested but nothing was written";
    case NetworkError::OutputNotReplaced: return "downloaded file could not replace its target";
    case NetworkError::ErrorStatusNotKept: return "the server answered with an error status; the download was not kept";
    }
    // A number cast into the enum without a name, say 7, gives "unknown network error 7". The
    // underlying int32 is printed, so a negative value keeps its sign.
    return "unknown network error " + std::to_string(static_cast<std::int32_t>(kind));
}

}  // namespace navarel
