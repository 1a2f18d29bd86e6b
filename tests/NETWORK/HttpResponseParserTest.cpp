/*
 * Drives the HTTP response parser the way a socket reader would, and checks that every reply in a
 * table gives the same status, body, leftover bytes or error however it is split into pieces.
 * Parse holds the calling order the parser needs: Feed pieces, call StartBody once the state
 * reaches HeaderComplete, and finally call EndOfInput. Each of these calls returns true on
 * failure, and GetError then names the kind. The other tests cover header joining and the size
 * limit of the in-memory body sink.
 */
#include "NETWORK/CHttpResponseParser.h"
#include "NETWORK/CMemoryBodySink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace navarel {
namespace {

// What one parse ended with; status, body and leftover are compared only when failed is false.
struct ParseOutcome {
    bool failed = false;
    NetworkError error = NetworkError::None;
    std::uint32_t status = 0;
    std::string body;
    // Bytes after the end of the response (the start of the next one).
    std::size_t leftover = 0;
};

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    // Views the text's bytes in place, so the span is valid only while the viewed text lives.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Feeds the reply in pieces of the given sizes (the rest in one piece), the
// way a socket would hand it over, then ends the input if the response is
// still open.
ParseOutcome Parse(std::string_view reply, const std::vector<std::size_t>& pieces,
    std::size_t memoryLimit = CMemoryBodySink::DefaultLimit)
{
    CHttpResponseParser parser;
    CMemoryBodySink sink(memoryLimit);
    ParseOutcome outcome;
    std::size_t position = 0;
    std::size_t pieceIndex = 0;
    // Stops once the response is Complete, so any bytes after it are never fed and are counted as
    // leftover.
    while (position < reply.size() && parser.GetState() != CHttpResponseParser::State::Complete) {
        // When the listed sizes run out, the rest goes as one piece; a 10-byte reply with pieces
        // {3} is fed as 3 then 7 bytes.
        std::size_t size = pieceIndex < pieces.size() ? pieces[pieceIndex++] : reply.size() - position;
        // Clamps a listed size to what remains, so a size past the end reads only the tail.
        size = std::min(size, reply.size() - position);
        auto piece = Bytes(reply.substr(position, size));
        // Feed may take only part of a piece, for example up to the end of the header block, so
        // the remainder is fed again until the piece is used up or the response completes.
        while (!piece.empty()) {
            std::size_t consumed = 0;
            if (parser.Feed(piece, consumed, sink)) {
                outcome.failed = true;
                outcome.error = parser.GetError();
                return outcome;
            }
            piece = piece.subspan(consumed);
            position += consumed;
            // The body cannot be read until StartBody is called after the header completes; a
            // failure there is reported the same way as a Feed failure.
            if (parser.GetState() == CHttpResponseParser::State::HeaderComplete && parser.StartBody()) {
                outcome.failed = true;
                outcome.error = parser.GetError();
                return outcome;
            }
            if (parser.GetState() == CHttpResponseParser::State::Complete)
                break;
        }
    }
    // Also reached after a Complete response, which must not fail here; a reply cut short fails
    // here with ClosedBeforeComplete, as the closed-inside cases expect.
    if (parser.EndOfInput()) {
        outcome.failed = true;
        outcome.error = parser.GetError();
        return outcome;
    }
    outcome.status = parser.GetStatusCode();
    outcome.body = sink.TakeBytes();
    // Unconsumed bytes; in the "next response kept" case the trailing "HTTP/1.1" gives 8.
    outcome.leftover = reply.size() - position;
    return outcome;
}

// One table row; status, body and leftover are expected values only when failed is false.
struct ReplyCase {
    const char* name;
    std::string reply;
    bool failed;
    NetworkError error;
    std::uint32_t status;
    std::string body;
    std::size_t leftover;
};

// Chunk sizes are hexadecimal: "1a" is 26, the length of the alphabet chunk, and "A" is 10.
// 4294967296 and the hex 100000000 are both 2 to the 32nd and must be rejected. The 2000-byte
// extension and the 70000-byte header value push a line and the header block past their limits.
std::vector<ReplyCase> ReplyCases()
{
    using namespace std::string_literals;
    return {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, NetworkError::None, 200, "hello", 0},
        {"length zero", "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n", false, NetworkError::None, 204, "", 0},
        {"next response kept", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1", false, NetworkError::None, 200,
            "ok", 8},
        {"chunked with extension",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n"
            "3\r\nend\r\n0\r\n\r\n",
            false, NetworkError::None, 200, "abcdefghijklmnopqrstuvwxyzend", 0},
        {"chunked letter case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
            false, NetworkError::None, 200, "0123456789", 0},
        {"binary body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nA\0B\xff\0"s, false, NetworkError::None, 200,
            "A\0B\xff\0"s, 0},
        {"status without reason", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", false, NetworkError::None, 404, "", 0},
        {"status line without CR", "HTTP/1.1 200 OK\nContent-Length: 0\r\n\r\n", true, NetworkError::StatusLineNotEnded,
            0, "", 0},
        {"header line without CR", "HTTP/1.1 200 OK\r\nA: b\nContent-Length: 0\r\n\r\n", true,
            NetworkError::HeaderLineNotEnded, 0, "", 0},
        {"empty header name", "HTTP/1.1 200 OK\r\n: value\r\n\r\n", true, NetworkError::EmptyHeaderName, 0, "", 0},
        {"continuation first", "HTTP/1.1 200 OK\r\n folded\r\n\r\n", true, NetworkError::EmptyHeaderName, 0, "", 0},
        {"no framing", "HTTP/1.1 200 OK\r\n\r\nbody", true, NetworkError::NoBodyFraming, 0, "", 0},
        {"gzip coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", true,
            NetworkError::TransferEncodingNotChunked, 0, "", 0},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", true,
            NetworkError::InvalidContentLength, 0, "", 0},
        {"length past 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n", true,
            NetworkError::InvalidContentLength, 0, "", 0},
        {"chunk size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", true,
            NetworkError::InvalidChunkSize, 0, "", 0},
        {"chunk size past 32 bits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\n", true,
            NetworkError::InvalidChunkSize, 0, "", 0},
        {"chunk size line too long",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(2000, 'x') + "\r\n", true,
            NetworkError::InvalidChunkSize, 0, "", 0},
        {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true,
            NetworkError::ClosedBeforeComplete, 0, "", 0},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", true,
            NetworkError::ClosedBeforeComplete, 0, "", 0},
        {"closed inside the header", "HTTP/1.1 200 OK\r\nContent-", true, NetworkError::ClosedBeforeComplete, 0, "", 0},
        {"header block too large", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'x') + "\r\n\r\n", true,
            NetworkError::HeaderBlockTooLarge, 0, "", 0},
    };
}

// Each case runs whole, byte by byte, and split once at every position, so no boundary between
// pieces may change the result.
TEST(HttpResponseParser, ReadsRepliesWhateverTheyAreSplitInto)
{
    for (const auto& c : ReplyCases()) {
        // Whole, byte by byte, and split once at every position.
        std::vector<std::vector<std::size_t>> splits = {{}, std::vector<std::size_t>(c.reply.size(), 1)};
        // Single splits are tried only for replies under 500 bytes, so the two oversized cases run
        // whole and byte by byte only, which keeps the test quick.
        for (std::size_t at = 1; at < c.reply.size() && c.reply.size() < 500; ++at)
            splits.push_back({at});
        for (const auto& split : splits) {
            // The trace shows the case name, the first piece size (0 for the whole reply) and the
            // number of listed pieces, so a failure points to its split.
            SCOPED_TRACE(std::string(c.name) + ", first piece " + std::to_string(split.empty() ? 0 : split[0]) +
                ", pieces " + std::to_string(split.size()));
            const auto outcome = Parse(c.reply, split);
            // ASSERT so that a wrong outcome stops this split before the body and status
            // comparisons run.
            ASSERT_EQ(outcome.failed, c.failed);
            EXPECT_EQ(outcome.error, c.error);
            if (c.failed)
                continue;
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.body, c.body);
            EXPECT_EQ(outcome.leftover, c.leftover);
        }
    }
}

// The expected map shows the joining rules: names are lowercased, and repeated values are
// concatenated with no separator. Spaces and tabs after the colon and at the start of a folded
// line are dropped. Name bytes above 0x7f are kept as they are.
TEST(HttpResponseParser, JoinsRepeatedHeadersAndFoldedLines)
{
    CHttpResponseParser parser;
    CMemoryBodySink sink;
    const std::string_view reply =
        "HTTP/1.1 200 OK\r\nSet-Thing: a=1\r\nSET-THING:\t b=2\r\nX-Folded: one\r\n  two\r\nX-\x82\xA0: v\r\n\r\n";
    std::size_t consumed = 0;
    // Feed alone stops at HeaderComplete without StartBody, and it consumes everything because the
    // reply ends at the blank line.
    ASSERT_FALSE(parser.Feed(Bytes(reply), consumed, sink));
    EXPECT_EQ(parser.GetState(), CHttpResponseParser::State::HeaderComplete);
    EXPECT_EQ(consumed, reply.size());
    const std::map<std::string, std::string> expected = {
        {"set-thing", "a=1b=2"}, {"x-folded", "onetwo"}, {"x-\x82\xA0", "v"}};
    EXPECT_EQ(parser.GetHeaders(), expected);
}

// An 11-byte body fails with a limit of 10 and succeeds with exactly 11. In the chunked reply each
// chunk (6 and 5 bytes) is under the limit, so the limit applies to the sum of the chunks.
TEST(HttpResponseParser, MemoryLimitEndsTheResponse)
{
    const std::string lengthReply = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n0123456789A";
    const std::string chunkedReply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n"
                                     "5\r\n6789A\r\n0\r\n\r\n";
    for (const auto& reply : {lengthReply, chunkedReply}) {
        SCOPED_TRACE(reply);
        const auto tooSmall = Parse(reply, {}, 10);
        EXPECT_TRUE(tooSmall.failed);
        EXPECT_EQ(tooSmall.error, NetworkError::BodyTooLargeForMemory);
        const auto exact = Parse(reply, {}, 11);
        EXPECT_FALSE(exact.failed);
        EXPECT_EQ(exact.body, "0123456789A");
    }
}

}  // namespace
}  // namespace navarel
