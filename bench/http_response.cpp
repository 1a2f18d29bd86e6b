// Throughput of the HTTP response parser: bodies framed by length and in
// chunks, fed in pieces as a socket hands them over, and a typical header
// block.
#include "NETWORK/CHttpResponseParser.h"
#include "NETWORK/CMemoryBodySink.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A 4 MiB body, fed in 64 KiB pieces.
constexpr std::size_t BodySize = 4u << 20;
constexpr std::size_t PieceSize = 64u << 10;

std::string LengthReply()
{
    // The body is framed by Content-Length.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BodySize) + "\r\n\r\n" + std::string(BodySize, 'x');
}

std::string ChunkedReply()
{
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hex: 4000 is 16384 bytes, with a chunk extension. That makes 256 chunks for
    // 4 MiB, closed by a zero chunk and an empty trailer.
    const std::size_t chunk = 16u << 10;
    for (std::size_t sent = 0; sent < BodySize; sent += chunk)
        reply += "4000;ext=1\r\n" + std::string(chunk, 'y') + "\r\n";
    return reply + "0\r\n\r\n";
}

void ParseWhole(benchmark::State& state, const std::string& reply)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply.data());
    for (auto _ : state) {
        navarel::CHttpResponseParser parser;
        navarel::CMemoryBodySink sink;
        std::size_t position = 0;
        // Each pass offers at most one piece from position and advances by what the parser
        // consumed. It loops until the parser reports Complete.
        while (parser.GetState() != navarel::CHttpResponseParser::State::Complete) {
            std::size_t consumed = 0;
            const std::span piece(bytes + position, std::min(PieceSize, reply.size() - position));
            // Feed returns true on a parse error.
            if (parser.Feed(piece, consumed, sink)) {
                state.SkipWithError("parse failed");
                return;
            }
            position += consumed;
            // Once the headers are complete, StartBody picks the body framing; true means the
            // reply has none.
            if (parser.GetState() == navarel::CHttpResponseParser::State::HeaderComplete && parser.StartBody()) {
                state.SkipWithError("no framing");
                return;
            }
        }
        // Taking the bytes keeps the body from being optimised away.
        benchmark::DoNotOptimize(sink.TakeBytes());
    }
    // The counted bytes include the header lines, not only the body.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

void LengthBody(benchmark::State& state)
{
    ParseWhole(state, LengthReply());
}
BENCHMARK(LengthBody);

void ChunkedBody(benchmark::State& state)
{
    ParseWhole(state, ChunkedReply());
}
BENCHMARK(ChunkedBody);

void HeaderBlock(benchmark::State& state)
{
    // With Content-Length 0, the reply ends at the blank line, so this measures header parsing
    // alone.
    std::string reply = "HTTP/1.1 200 OK\r\nDate: Sun, 13 Dec 2026 19:00:00 GMT\r\nServer: test\r\n"
                        "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-cache\r\n";
    // Twelve extra headers make the block typical in size.
    for (int i = 0; i < 12; ++i)
        reply += "X-Header-" + std::to_string(i) + ": some value of moderate length\r\n";
    reply += "Content-Length: 0\r\n\r\n";
    ParseWhole(state, reply);
}
BENCHMARK(HeaderBlock);

}  // namespace

BENCHMARK_MAIN();
