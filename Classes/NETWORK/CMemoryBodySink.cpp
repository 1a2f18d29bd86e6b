/*
 * Appends body bytes to a string. A write past the limit is refused whole, tested against the room
 * left.
 */
#include "NETWORK/CMemoryBodySink.h"

namespace navarel {

IHttpBodySink::WriteResult CMemoryBodySink::Write(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > m_limit - m_bytes.size())
        return WriteResult::LimitExceeded;
    m_bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return WriteResult::Written;
}

}  // namespace navarel
