// Feeds arbitrary bytes to the HTTP response parser, once whole and once cut
// into pieces whose sizes come from the input, and checks that both readings
// agree: where a reply is split must never change what is read from it.
//
// Input: one byte N (the number of cuts, modulo 16), N bytes of piece sizes,
// then the reply itself.
#include "NETWORK/CHttpResponseParser.h"
#include "NETWORK/CMemoryBodySink.h"
#include "NETWORK/CUrl.h"
#include "SplitInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

struct Reading {
    bool failed = false;
    navarel::NetworkError error = navarel::NetworkError::None;
    std::uint32_t status = 0;
    std::string body;
    std::size_t used = 0;
};

Reading Read(std::span<const std::uint8_t> reply, const std::vector<std::size_t>& pieces)
{
    using State = navarel::CHttpResponseParser::State;
    navarel::CHttpResponseParser parser;
    navarel::CMemoryBodySink sink(1u << 20);
    Reading reading;
    std::size_t pieceIndex = 0;
    while (reading.used < reply.size() && parser.GetState() != State::Complete) {
        std::size_t size = pieceIndex < pieces.size() ? pieces[pieceIndex++] : reply.size();
        auto piece = reply.subspan(reading.used, std::min(size, reply.size() - reading.used));
        while (!piece.empty() && parser.GetState() != State::Complete) {
            std::size_t consumed = 0;
            reading.failed = parser.Feed(piece, consumed, sink);
            if (consumed > piece.size())
                __builtin_trap();
            reading.used += consumed;
            piece = piece.subspan(consumed);
            if (!reading.failed && parser.GetState() == State::HeaderComplete) {
                // A redirect's target is outside input too.
                if (const auto* location = parser.FindHeader("location")) {
                    const navarel::CUrl url(*location);
                    if (url.GetPort() < -1 || url.GetPort() > 65535 || url.GetPathAndQuery().size() > location->size())
                        __builtin_trap();
                }
                reading.failed = parser.StartBody();
            }
            if (reading.failed) {
                reading.error = parser.GetError();
                return reading;
            }
        }
    }
    reading.failed = parser.EndOfInput();
    reading.error = parser.GetError();
    reading.status = parser.GetStatusCode();
    reading.body = sink.TakeBytes();
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const navarel::fuzz::CSplitInput input = navarel::fuzz::SplitInput(data, size);
    const std::vector<std::size_t>& pieces = input.pieces;
    // An exact-size copy, so a read past the reply is caught.
    const std::size_t replySize = input.data.size();
    const auto reply = std::make_unique<std::uint8_t[]>(replySize);
    std::copy(input.data.begin(), input.data.end(), reply.get());
    const std::span<const std::uint8_t> bytes(reply.get(), replySize);

    const Reading whole = Read(bytes, {});
    const Reading split = Read(bytes, pieces);
    if (whole.failed != split.failed || whole.error != split.error)
        __builtin_trap();
    if (!whole.failed && (whole.status != split.status || whole.body != split.body || whole.used != split.used))
        __builtin_trap();
    return 0;
}
