#pragma once

#include "NETWORK/IHttpBodySink.h"

#include <cstddef>
#include <string>

namespace navarel {

// Keeps a body in memory, up to a limit: a reply is outside input, and a
// server that sends more must not take the process's memory.
class CMemoryBodySink final : public IHttpBodySink {
public:
    static constexpr std::size_t DefaultLimit = 64u << 20;

    explicit CMemoryBodySink(std::size_t limit = DefaultLimit) : m_limit(limit) { }

    WriteResult Write(std::span<const std::uint8_t> bytes) override;
    std::string TakeBytes() { return std::move(m_bytes); }

private:
    std::size_t m_limit = DefaultLimit;
    std::string m_bytes;
};

}  // namespace navarel
