/*
 * Parses an HTTP response as it arrives. Feed hands each span to the handler for the current state
 * and stops once the header block is complete. The caller can then read headers through FindHeader
 * and call StartBody, which picks Content-Length or chunked framing. Later Feed calls pass body
 * bytes to an IHttpBodySink until Complete, and EndOfInput tells whether a closed connection left
 * the response whole. Every failure goes through Fail, and the parser then refuses input until
 * Reset.
 */
#include "NETWORK/CHttpResponseParser.h"

#include "FILE/DecimalText.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace navarel {

namespace {

constexpr std::string_view HeaderEnd = "\r\n\r\n";

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view SkipBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::optional<std::uint32_t> ParseContentLength(std::string_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // value is held in 64 bits and checked after each digit, so it never exceeds 4294967295 before
    // the next multiply and cannot overflow.
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The leading hexadecimal number of a chunk-size line; what follows it (an
// extension after ";") is ignored.
std::optional<std::uint32_t> ParseChunkSize(std::string_view line)
{
    // The line still ends with the CR before its LF, which stops the scan like any other
    // non-digit. "1a;ext\r" gives 26, and a line starting with a blank gives nothing. A
    // non-negative HexDigitValue counts as a digit.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < line.size() && HexDigitValue(line[digits]) >= 0; ++digits) {
        value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(line[digits]));
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// Names are stored lower-cased, so the argument must be lower case to match. The pointer stays
// valid until the headers change or Reset runs.
const std::string* CHttpResponseParser::FindHeader(const std::string& lowerCaseName) const
{
    const auto found = m_headers.find(lowerCaseName);
    return found == m_headers.end() ? nullptr : &found->second;
}

void CHttpResponseParser::Reset()
{
    *this = CHttpResponseParser();
}

bool CHttpResponseParser::Fail(NetworkError error)
{
    m_state = State::Failed;
    m_error = error;
    return true;
}

bool CHttpResponseParser::Feed(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink)
{
    // consumed tells the caller how many bytes were used; bytes after the header end or after
    // Complete are left to it.
    consumed = 0;
    while (consumed < bytes.size()) {
        const auto rest = bytes.subspan(consumed);
        std::size_t used = 0;
        bool failed = false;
        switch (m_state) {
        case State::Header: failed = FeedHeader(rest, used); break;
        case State::Body: failed = FeedBody(rest, used, sink); break;
        case State::ChunkSize: failed = FeedChunkSize(rest, used); break;
        case State::ChunkData: failed = FeedChunkData(rest, used, sink); break;
        case State::ChunkDataEnd: SkipLineEnd(rest, used, State::ChunkSize); break;
        case State::LastChunkEnd: SkipLineEnd(rest, used, State::Complete); break;
        case State::HeaderComplete:
        case State::Complete: return false;
        case State::Failed: return true;
        }
        consumed += used;
        if (failed)
            return true;
        // Feed stops at the header end so headers can be read and StartBody called before any body
        // byte is fed.
        if (m_state == State::HeaderComplete)
            return false;
    }
    return false;
}

bool CHttpResponseParser::FeedHeader(std::span<const std::uint8_t> bytes, std::size_t& consumed)
{
    for (const auto byte : bytes) {
        ++consumed;
        // The limit is checked before the byte is added, so a block of exactly MaxHeaderBytes is
        // accepted and one more byte fails.
        if (m_headerText.size() == MaxHeaderBytes)
            return Fail(NetworkError::HeaderBlockTooLarge);
        const char c = static_cast<char>(byte);
        m_headerText += c;
        // m_headerEndMatched counts how much of CR LF CR LF has just been seen, and a mismatching
        // CR restarts the count at 1. So "\r\n\r\r\n\r\n" still ends the block at its last byte.
        if (c == HeaderEnd[m_headerEndMatched])
            ++m_headerEndMatched;
        else
            m_headerEndMatched = c == '\r' ? 1 : 0;
        if (m_headerEndMatched == HeaderEnd.size())
            return ParseHeaderBlock();
    }
    return false;
}

bool CHttpResponseParser::ParseHeaderBlock()
{
    const std::string_view text = m_headerText;
    std::size_t position = 0;
    bool statusLine = true;
    std::string* lastValue = nullptr;
    for (;;) {
        const auto lineEnd = text.find('\n', position);
        if (lineEnd == std::string_view::npos)
            break;
        std::string_view line = text.substr(position, lineEnd - position);
        position = lineEnd + 1;
        // Each line, the status line included, must end in CR LF; a bare LF fails.
        if (line.empty() || line.back() != '\r')
            return Fail(statusLine ? NetworkError::StatusLineNotEnded : NetworkError::HeaderLineNotEnded);
        line.remove_suffix(1);
        if (statusLine) {
            statusLine = false;
            const auto space = line.find(' ');
            std::uint64_t code = 0;
            // The code is the run of digits after the first space: "HTTP/1.1 204 No Content" gives
            // 204. A line with no space, or no digits after it, gives 0.
            for (std::size_t i = space == std::string_view::npos ? line.size() : space + 1;
                 i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
                code = code * 10 + static_cast<std::uint64_t>(line[i] - '0');
                if (code > std::numeric_limits<std::uint32_t>::max())
                    return Fail(NetworkError::StatusLineNotEnded);
            }
            m_statusCode = static_cast<std::uint32_t>(code);
            continue;
        }
        if (line.empty())
            break;
        if (line.front() == ' ' || line.front() == '\t') {
            // A folded line adds its text, blanks removed, to the previous header's value. With no
            // previous header it fails.
            if (!lastValue)
                return Fail(NetworkError::EmptyHeaderName);
            *lastValue += SkipBlanks(line);
            continue;
        }
        const auto colon = line.find(':');
        std::string name(line.substr(0, colon));
        if (name.empty())
            return Fail(NetworkError::EmptyHeaderName);
        for (char& c : name)
            c = LowerAscii(c);
        // A repeated name appends to the value already stored, with no separator: "A: x" then "A:
        // y" leaves "xy".
        lastValue = &m_headers[name];
        if (colon != std::string_view::npos)
            *lastValue += SkipBlanks(line.substr(colon + 1));
    }
    m_headerText.clear();
    m_headerText.shrink_to_fit();
    m_state = State::HeaderComplete;
    return false;
}

bool CHttpResponseParser::StartBody()
{
    if (m_state != State::HeaderComplete)
        return Fail(NetworkError::NoBodyFraming);
    // Content-Length wins over Transfer-Encoding. A length of 0 completes the response at once
    // without touching the sink.
    if (const auto* length = FindHeader("content-length")) {
        const auto value = ParseContentLength(*length);
        if (!value)
            return Fail(NetworkError::InvalidContentLength);
        m_bodyRemaining = *value;
        m_state = *value == 0 ? State::Complete : State::Body;
        return false;
    }
    const auto* encoding = FindHeader("transfer-encoding");
    if (!encoding)
        return Fail(NetworkError::NoBodyFraming);
    // Only the whole value "chunked", in any case, is accepted; a list such as "gzip, chunked"
    // fails.
    if (!EqualsIgnoringAsciiCase(*encoding, "chunked"))
        return Fail(NetworkError::TransferEncodingNotChunked);
    m_state = State::ChunkSize;
    return false;
}

bool CHttpResponseParser::EndOfInput()
{
    if (m_state == State::Complete)
        return false;
    if (m_state == State::Failed)
        return true;
    // Any state other than Complete or Failed means the connection closed mid-response.
    return Fail(NetworkError::ClosedBeforeComplete);
}

bool CHttpResponseParser::WriteToSink(IHttpBodySink& sink, std::span<const std::uint8_t> bytes, NetworkError writeError)
{
    if (bytes.empty())
        return false;
    switch (sink.Write(bytes)) {
    case IHttpBodySink::WriteResult::Written: return false;
    case IHttpBodySink::WriteResult::Failed: return Fail(writeError);
    case IHttpBodySink::WriteResult::LimitExceeded: return Fail(NetworkError::BodyTooLargeForMemory);
    }
    return Fail(writeError);
}

bool CHttpResponseParser::FeedBody(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink)
{
    // The error kind records whether this span reached past the body's end. With 10 bytes
    // remaining and 25 offered, 10 are written, the state becomes Complete, and Feed leaves the
    // other 15 unconsumed.
    const bool passesEnd = bytes.size() > m_bodyRemaining;
    consumed = std::min<std::size_t>(bytes.size(), m_bodyRemaining);
    if (WriteToSink(
            sink, bytes.first(consumed), passesEnd ? NetworkError::BodyWriteFailed : NetworkError::BodyRestWriteFailed))
        return true;
    m_bodyRemaining -= static_cast<std::uint32_t>(consumed);
    if (m_bodyRemaining == 0)
        m_state = State::Complete;
    return false;
}

bool CHttpResponseParser::FeedChunkSize(std::span<const std::uint8_t> bytes, std::size_t& consumed)
{
    for (const auto byte : bytes) {
        ++consumed;
        const char c = static_cast<char>(byte);
        if (c != '\n') {
            if (m_chunkSizeLine.size() == MaxChunkSizeLine)
                return Fail(NetworkError::InvalidChunkSize);
            m_chunkSizeLine += c;
            continue;
        }
        const auto size = ParseChunkSize(m_chunkSizeLine);
        m_chunkSizeLine.clear();
        if (!size)
            return Fail(NetworkError::InvalidChunkSize);
        m_chunkRemaining = *size;
        // Next, two bytes are counted off without being examined: the CR LF after the chunk data,
        // or after the zero-size line.
        m_lineEndToSkip = 2;
        m_state = *size == 0 ? State::LastChunkEnd : State::ChunkData;
        return false;
    }
    return false;
}

bool CHttpResponseParser::FeedChunkData(std::span<const std::uint8_t> bytes, std::size_t& consumed, IHttpBodySink& sink)
{
    const bool passesEnd = bytes.size() > m_chunkRemaining;
    consumed = std::min<std::size_t>(bytes.size(), m_chunkRemaining);
    if (WriteToSink(sink, bytes.first(consumed),
            passesEnd ? NetworkError::ChunkRestWriteFailed : NetworkError::ChunkWriteFailed))
        return true;
    m_chunkRemaining -= static_cast<std::uint32_t>(consumed);
    if (m_chunkRemaining == 0)
        m_state = State::ChunkDataEnd;
    return false;
}

void CHttpResponseParser::SkipLineEnd(std::span<const std::uint8_t> bytes, std::size_t& consumed, State next)
{
    // The line end may be split across Feed calls: a CR at the end of one span leaves 1 byte to
    // skip at the start of the next.
    consumed = std::min(bytes.size(), m_lineEndToSkip);
    m_lineEndToSkip -= consumed;
    if (m_lineEndToSkip == 0)
        m_state = next;
}

}  // namespace navarel
