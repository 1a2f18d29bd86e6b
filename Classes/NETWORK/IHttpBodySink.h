#pragma once

#include <cstdint>
#include <span>

namespace navarel {

// Where the bytes of a response body go.
class IHttpBodySink {
public:
    enum class WriteResult { Written, Failed, LimitExceeded };

    virtual ~IHttpBodySink() = default;
    virtual WriteResult Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace navarel
