#pragma once

#include "NETWORK/IHttpBodySink.h"
#include "NETWORK/NetworkError.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace navarel {

// Reads one HTTP/1.1 response from bytes fed in pieces of any size: the
// status line, the header block, then a body framed by its content length or
// in chunks, which goes to a sink. It knows nothing of sockets, so every
// split of a reply can be tried without a server.
class CHttpResponseParser {
public:
    enum class State {
        Header,
        // The header block is read; the caller looks at it, then calls
        // StartBody (or drops the response, as for a redirect).
        HeaderComplete,
        Body,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        LastChunkEnd,
        Complete,
        Failed,
    };

    static constexpr std::size_t MaxHeaderBytes = 64u << 10;
    static constexpr std::size_t MaxChunkSizeLine = 1024;

    State GetState() const { return m_state; }
    NetworkError GetError() const { return m_error; }
    std::uint32_t GetStatusCode() const { return m_statusCode; }
    // Header names are lower-case; repeated headers are joined without a
    // separator.
    const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }
    const std::string* FindHeader(const std::string& lowerCaseName) const;

    // Consumes bytes and returns in consumed how many it used: all of them,
    // unless the header block or the response ended inside them. True on
    // failure; GetError then tells why.
    [[nodiscard]] bool Feed(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink);
    // Chooses the framing of the body from the headers; true on failure.
    [[nodiscard]] bool StartBody();
    // The peer closed the connection: true (a failure) unless the response
    // was complete.
    [[nodiscard]] bool EndOfInput();
    void Reset();

private:
    bool Fail(NetworkError error);
    bool FeedHeader(std::span<const std::uint8_t> bytes, std::size_t& consumed);
    bool ParseHeaderBlock();
    bool FeedBody(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink);
    bool FeedChunkSize(std::span<const std::uint8_t> bytes, std::size_t& consumed);
    bool FeedChunkData(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink);
    void SkipLineEnd(std::span<const std::uint8_t> bytes, std::size_t& consumed, State next);
    bool WriteToSink(IHttpBodySink& sink, std::span<const std::uint8_t> bytes, NetworkError writeError);

    State m_state = State::Header;
    NetworkError m_error = NetworkError::None;
    std::string m_headerText;
    std::size_t m_headerEndMatched = 0;
    std::uint32_t m_statusCode = 0;
    std::map<std::string, std::string> m_headers;
    std::uint32_t m_bodyRemaining = 0;
    std::uint32_t m_chunkRemaining = 0;
    std::string m_chunkSizeLine;
    std::size_t m_lineEndToSkip = 0;
};

}  // namespace navarel
