// Feeds arbitrary bytes to the HTTP request parser of the server's actors,
// once whole and once cut into pieces whose sizes come from the input. When
// the input holds no zero byte (which ends a receive outside a body), both
// readings must find the same requests and the same end.
//
// Input: one byte N (the number of cuts, modulo 16), N bytes of piece sizes,
// then the requests themselves.
#include "NETWORK/CHttpActor.h"
#include "SplitInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class CFuzzActor : public navarel::CHttpActor {
public:
    CFuzzActor() : CHttpActor(navarel::platform::InvalidSocket, "") { }

    // Each piece in an exact-size buffer with the terminating zero byte a
    // receive has, so a read past it is caught.
    bool Feed(const std::uint8_t* bytes, std::size_t size)
    {
        std::vector<char> piece(bytes, bytes + size);
        piece.push_back(0);
        piece.shrink_to_fit();
        return OnReceive(piece.data(), size);
    }

    std::vector<std::string> m_requests;

protected:
    void OnGet(const std::string& path) override
    {
        m_requests.push_back("G" + path);
        RespondOK(path);
    }
    void OnPost(const std::string& path, const char* body, std::size_t length) override
    {
        if (body[length] != 0 || length > BodyLimit)
            __builtin_trap();
        m_requests.push_back("P" + path + ":" + std::string(body, length));
        Respond("200", {}, false);
    }
};

struct Reading {
    bool closed = false;
    std::vector<std::string> requests;
};

Reading Read(const std::uint8_t* data, std::size_t size, const std::vector<std::size_t>& pieces)
{
    CFuzzActor actor;
    Reading reading;
    std::size_t used = 0;
    std::size_t pieceIndex = 0;
    while (used < size && !reading.closed) {
        const std::size_t wanted = pieceIndex < pieces.size() ? pieces[pieceIndex++] : size;
        const std::size_t length = std::min(wanted, size - used);
        reading.closed = actor.Feed(data + used, length);
        used += length;
    }
    reading.requests = std::move(actor.m_requests);
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const navarel::fuzz::CSplitInput input = navarel::fuzz::SplitInput(data, size);
    const std::uint8_t* requests = input.data.data();
    const std::size_t requestsSize = input.data.size();
    const std::vector<std::size_t>& pieces = input.pieces;

    const Reading whole = Read(requests, requestsSize, {});
    const Reading split = Read(requests, requestsSize, pieces);
    if (std::find(requests, requests + requestsSize, 0) != requests + requestsSize)
        return 0;
    if (whole.closed != split.closed || whole.requests != split.requests)
        __builtin_trap();
    return 0;
}
