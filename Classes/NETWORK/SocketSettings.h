#pragma once

#include "PLATFORM/Socket.h"

#include <cstdint>
#include <functional>
#include <string>

namespace navarel {

// Looks a host name up (it may wait as long as the name service does); true
// on failure with the resolver's error code.
using HostResolver =
    std::function<bool(const std::string& host, std::uint16_t port, platform::SocketAddress& address, int& errorCode)>;

// What the owner of a client socket decides for it.
struct SocketSettings {
    // A PEM file of certificate authorities trusted for TLS in addition to
    // the system's store; empty for the system's store alone.
    std::string m_trustedCaFile;
    // Name lookup for host names that are not dotted IPv4 numbers; it runs on
    // a worker thread. Empty means the system's resolver.
    HostResolver m_resolver;
};

}  // namespace navarel
