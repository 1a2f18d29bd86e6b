#pragma once

#include "NETWORK/SocketSettings.h"

#include <memory>
#include <mutex>

namespace navarel {

// One name lookup on a worker thread of its own, so a slow name service
// never stops the frame loop. Dropping the object while the lookup runs is
// safe: the thread then finishes alone and its answer is thrown away.
class CHostLookup {
public:
    enum class Status { Pending, Resolved, Failed };

    CHostLookup(HostResolver resolver, std::string host, std::uint16_t port);

    // Resolved fills address; Failed fills errorCode with the resolver's
    // error.
    Status GetStatus(platform::SocketAddress& address, int& errorCode) const;

private:
    struct CShared {
        std::mutex m_mutex;
        Status m_status = Status::Pending;
        platform::SocketAddress m_address;
        int m_errorCode = 0;
    };

    std::shared_ptr<CShared> m_shared = std::make_shared<CShared>();
};

}  // namespace navarel
