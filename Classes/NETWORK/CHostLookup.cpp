/*
 * Each lookup starts a detached thread that runs the resolver and stores the address, error code
 * and status in a mutex-guarded block reached through a shared pointer. GetStatus copies that
 * block out on each poll.
 */
#include "NETWORK/CHostLookup.h"

#include <thread>

namespace navarel {

CHostLookup::CHostLookup(HostResolver resolver, std::string host, std::uint16_t port)
{
    if (!resolver)
        resolver = platform::ResolveHostName;
    // The thread holds its own copy of the shared pointer, so the block lives on after the
    // CHostLookup is destroyed.
    std::thread([shared = m_shared, resolver = std::move(resolver), host = std::move(host), port] {
        platform::SocketAddress address;
        int errorCode = 0;
        const bool failed = resolver(host, port, address, errorCode);
        const std::lock_guard lock(shared->m_mutex);
        shared->m_address = address;
        shared->m_errorCode = errorCode;
        shared->m_status = failed ? Status::Failed : Status::Resolved;
    }).detach();
}

CHostLookup::Status CHostLookup::GetStatus(platform::SocketAddress& address, int& errorCode) const
{
    const std::lock_guard lock(m_shared->m_mutex);
    address = m_shared->m_address;
    errorCode = m_shared->m_errorCode;
    return m_shared->m_status;
}

}  // namespace navarel
